"""The whole download chain under a real browser: the extension hands a
link over with "DownLoadByQuorrel", the host gives it to the aria2 agent,
the agent to an aria2 of the user's own, which fetches the file from a
server on 127.0.0.1 into the download folder."""

import hashlib
import http.server
import json
import os
import shutil
import signal
import subprocess
import threading
import time
import urllib.request

from harness import Failure, free_port, host_processes

kAgentName = "libzq_aria2_agent.so"
kFileName = "chain-file.bin"
# Fetched over loopback, the file arrives in well under a second; the bound
# only keeps a fault from hanging the run.
kArrivalTimeout = 60


def agent_beside(host):
    """The agent library built beside the host, or None."""
    path = os.path.join(os.path.dirname(host), kAgentName)
    return path if os.path.exists(path) else None


class FileServer:
    """Serves one file of known bytes on 127.0.0.1."""

    def __init__(self):
        self.content = bytes((i * 7 + 3) % 256 for i in range(256 * 1024))
        content = self.content

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                if self.path != "/" + kFileName:
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(len(content)))
                self.end_headers()
                self.wfile.write(content)

            def log_message(self, *arguments):
                pass

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self._server.serve_forever, daemon=True).start()

    @property
    def url(self):
        return "http://127.0.0.1:%d/%s" % (self._server.server_address[1], kFileName)

    def close(self):
        self._server.shutdown()
        self._server.server_close()


class DownloadChain:
    """The agent registered for the scratch user, with its own aria2 port
    and download folder; what arrived there; the aria2 it started, stopped."""

    def __init__(self, setup, agent, scratch, environment):
        aria2c = shutil.which("aria2c", path=environment["PATH"])
        if aria2c is None:
            raise Failure("aria2c is not installed (Debian's aria2): the download chain cannot run")
        self.aria2c = os.path.realpath(aria2c)
        self.scratch = scratch
        self.environment = environment
        self.downloads = scratch.path("downloads")
        os.makedirs(self.downloads)
        self.port = free_port()
        settings = os.path.join(scratch.config, "quorrel", "aria2_agent.ini")
        os.makedirs(os.path.dirname(settings), exist_ok=True)
        with open(settings, "w") as file:
            file.write("[aria2]\nrpc-port=%d\ndownload-folder=%s\n" % (self.port, self.downloads))
        command = [setup, "agent", "install", "--agent", agent]
        finished = subprocess.run(command, capture_output=True, text=True, env=environment, timeout=60)
        if finished.returncode != 0:
            raise Failure("%s ended with status %d:\n%s%s" % (" ".join(command), finished.returncode,
                                                              finished.stdout, finished.stderr))
        self.server = FileServer()

    def request(self):
        return {"funcName": "DownLoadByQuorrel", "paramters": [self.server.url]}

    def arrival_check(self):
        """(name, problem): the file in the download folder with its bytes."""
        path = os.path.join(self.downloads, kFileName)
        want = hashlib.sha256(self.server.content).hexdigest()
        deadline = time.monotonic() + kArrivalTimeout
        got = None
        while time.monotonic() < deadline:
            # aria2 writes a control file beside the file until it is whole.
            if os.path.exists(path) and not os.path.exists(path + ".aria2"):
                with open(path, "rb") as file:
                    got = hashlib.sha256(file.read()).hexdigest()
                if got == want:
                    return ("download_arrived", None)
            time.sleep(0.2)
        listing = sorted(os.listdir(self.downloads))
        return ("download_arrived", "no whole %s within %d s (sha256 %s, want %s); the folder holds %s" % (
            kFileName, kArrivalTimeout, got, want, listing))

    def close(self):
        """Stops the aria2 the agent started for the scratch user: asked over
        its RPC, then killed if it is still there."""
        self.server.close()
        secret_file = os.path.join(self.scratch.config, "quorrel", "aria2_agent.secret")
        try:
            with open(secret_file) as file:
                secret = file.read().strip()
            body = json.dumps({"jsonrpc": "2.0", "id": "stop", "method": "aria2.shutdown",
                               "params": ["token:" + secret]}).encode()
            urllib.request.urlopen(urllib.request.Request(
                "http://127.0.0.1:%d/jsonrpc" % self.port, body, {"Content-Type": "application/json"}), timeout=5)
        except (OSError, ValueError):
            pass
        deadline = time.monotonic() + 10
        while True:
            left = self._aria2_processes()
            if not left:
                return
            if time.monotonic() > deadline:
                for pid in left:
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                return
            time.sleep(0.2)

    def _aria2_processes(self):
        """The aria2c processes whose HOME is the scratch home."""
        return [process.pid for process in host_processes(self.aria2c, self.scratch.home)]
