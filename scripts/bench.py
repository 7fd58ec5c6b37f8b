#!/usr/bin/env python3
"""Times the host on back-to-back requests and reports the median cost of one
request of each kind over five runs. Run after a build: python3 scripts/bench.py"""
import os
import struct
import subprocess
import sys
import tempfile
import time

HOST = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'build', 'zq_ext_chrome')
REQUESTS = {
    'GetPluginEnabled': '{"funcName":"GetPluginEnabled"}',
    'IsDownloadURL': '{"funcName":"IsDownloadURL","paramters":["http://x.example/a.zip","","http://page.example/"]}',
    'GetFiters': '{"funcName":"GetFiters","paramters":["MonitorFileExt"]}',
}
COUNT = 5000


def run(environment, request):
    payload = request.encode()
    frames = (struct.pack('<I', len(payload)) + payload) * COUNT
    start = time.monotonic()
    subprocess.run([HOST], input=frames, stdout=subprocess.PIPE, env=environment, check=False)
    return time.monotonic() - start


def main():
    with tempfile.TemporaryDirectory() as tree:
        for folder in ('home', 'tmp', 'sysroot', 'data/Quorrel Network/Quorrel/BHO'):
            os.makedirs(os.path.join(tree, folder))
        environment = {'HOME': tree + '/home', 'XDG_DATA_HOME': tree + '/data', 'TMPDIR': tree + '/tmp',
                       'QUORREL_SYSROOT': tree + '/sysroot', 'PATH': os.environ.get('PATH', '/usr/bin:/bin')}
        for name, request in REQUESTS.items():
            times = sorted(run(environment, request) for _ in range(5))
            print(f'{name}: median {times[2] / COUNT * 1e6:.1f} us per request ({COUNT} back to back)')


if __name__ == '__main__':
    sys.exit(main())
