"""What every browser test needs: a throw-away tree for the browser and the
host, the server the test extension reports to, the host's processes as
/proc shows them, and the host's registration with a browser."""

import http.server
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import threading
import time

kHostName = "com.quorrel.zq_ext_chrome"
kPollSeconds = 0.1


class Failure(Exception):
    """The test failed for the reason in its message."""


class Skip(Exception):
    """The test cannot run here, for the reason in its message."""


class Scratch:
    """A tree that stands in for the user's home and the machine: the
    browser, its profile and the host see only this. Removed by remove()."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="zq-browser-")
        self.home = os.path.join(self.root, "home")
        self.config = os.path.join(self.home, ".config")
        self.cache = os.path.join(self.home, ".cache")
        self.data = os.path.join(self.root, "data")
        self.temp = os.path.join(self.root, "tmp")
        self.sysroot = os.path.join(self.root, "sysroot")
        self.bho = os.path.join(self.data, "Quorrel Network", "Quorrel", "BHO")
        for folder in (self.config, self.cache, self.temp, self.sysroot, self.bho):
            os.makedirs(folder)

    def path(self, *names):
        return os.path.join(self.root, *names)

    def environment(self):
        """The browser's whole environment, and so its hosts': nothing of the
        caller's but PATH, so no proxy variable or real home leaks in."""
        return {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config,
            "XDG_CACHE_HOME": self.cache,
            "XDG_DATA_HOME": self.data,
            "TMPDIR": self.temp,
            "QUORREL_SYSROOT": self.sysroot,
        }

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def free_port():
    """A loopback port nothing listens on (at the time of asking)."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def tail(path, lines=40):
    try:
        with open(path, errors="replace") as log:
            return "".join(log.readlines()[-lines:])
    except OSError:
        return ""


class ResultServer:
    """The HTTP server on 127.0.0.1 that the test extension posts to.
    POST /checkpoint/NAME runs on_checkpoint(NAME) on the server's thread and
    answers its JSON; POST /result hands the extension's report to
    wait_result()."""

    def __init__(self, on_checkpoint):
        self._result = None
        self._errors = []
        self._done = threading.Event()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def _answer(self, status, body=b""):
                self.send_response(status)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Access-Control-Allow-Headers", "*")
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                try:
                    self.wfile.write(body)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the browser went first; what it sent is kept

            def do_OPTIONS(self):
                self._answer(204)

            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                if self.path == "/result":
                    server._result = body.decode("utf-8", errors="replace")
                    # Answered first: once told, the test ends the browser.
                    self._answer(200, b"{}")
                    server._done.set()
                elif self.path.startswith("/checkpoint/"):
                    try:
                        answer = on_checkpoint(self.path[len("/checkpoint/"):])
                    except Exception as error:  # reported by wait_result
                        server._errors.append("checkpoint %s: %r" % (self.path, error))
                        answer = {}
                    self._answer(200, json.dumps(answer).encode())
                else:
                    self._answer(404)

            def log_message(self, *arguments):
                pass

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    @property
    def url(self):
        return "http://127.0.0.1:%d" % self._server.server_address[1]

    def wait_result(self, timeout, still_running):
        """The extension's report as JSON; Failure when none came within
        `timeout` seconds or still_running() turned false first."""
        deadline = time.monotonic() + timeout
        while not self._done.wait(kPollSeconds * 5):
            if not still_running():
                raise Failure("the browser ended before the extension reported")
            if time.monotonic() > deadline:
                raise Failure("the extension reported nothing within %d s" % timeout)
        if self._errors:
            raise Failure("\n".join(self._errors))
        try:
            return json.loads(self._result)
        except ValueError:
            raise Failure("the extension's report is not JSON: %r" % self._result[:500])

    def close(self):
        self._server.shutdown()
        self._server.server_close()


def _read_proc(pid, name):
    with open("/proc/%d/%s" % (pid, name), "rb") as file:
        return file.read()


class HostProcess:
    def __init__(self, pid):
        self.pid = pid
        self.argv = [a.decode(errors="replace") for a in _read_proc(pid, "cmdline").split(b"\0")[:-1]]
        environ = _read_proc(pid, "environ").split(b"\0")
        self.environ = dict(e.decode(errors="replace").partition("=")[::2] for e in environ if e)
        stat = _read_proc(pid, "stat").decode(errors="replace")
        fields = stat[stat.rindex(")") + 2:].split()
        self.state = fields[0]
        self.ppid = int(fields[1])
        try:
            self.parent_image = os.path.basename(os.readlink("/proc/%d/exe" % self.ppid))
        except OSError:
            self.parent_image = None

    def __str__(self):
        return "%d %s" % (self.pid, self.argv)


def host_processes(host, home):
    """The live processes of the program `host` (its real path) whose HOME
    is `home`: the hosts this test's browser started, and no one else's."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        pid = int(name)
        try:
            if os.readlink("/proc/%d/exe" % pid) != host:
                continue
            process = HostProcess(pid)
        except (OSError, ValueError):
            continue  # gone meanwhile, or a zombie without its exe link
        if process.environ.get("HOME") == home and process.state != "Z":
            found.append(process)
    return found


def wait_hosts_gone(host, home, timeout, ignored=()):
    """The hosts still there after waiting up to `timeout` seconds for all
    of them to end, but those whose pid is in `ignored`."""
    deadline = time.monotonic() + timeout
    while True:
        left = [process for process in host_processes(host, home) if process.pid not in ignored]
        if not left or time.monotonic() > deadline:
            return left
        time.sleep(kPollSeconds)


def ask_host(host, environment, request, timeout=20):
    """The host's reply to one request sent over a pipe, as JSON."""
    payload = json.dumps(request).encode()
    try:
        finished = subprocess.run([host], input=struct.pack("<I", len(payload)) + payload,
                                  capture_output=True, env=environment, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure("the host did not end within %d s of its input ending" % timeout)
    except OSError as error:
        raise Failure("cannot run the host %s: %s" % (host, error))
    out = finished.stdout
    if len(out) < 4 or len(out) != 4 + struct.unpack("<I", out[:4])[0]:
        raise Failure("the host run over a pipe wrote %r" % out[:200])
    return json.loads(out[4:].decode())


def register_host(setup, host, browser, option, extension_id, environment, manifest):
    """Registers `host` with `browser` for the extension through the setup
    program, which must write `manifest`. Returns the manifest's text."""
    command = [setup, "install", "--browser", browser, "--host", host, option, extension_id]
    try:
        finished = subprocess.run(command, capture_output=True, text=True, env=environment, timeout=60)
    except subprocess.TimeoutExpired:
        raise Failure("%s did not end within 60 s" % " ".join(command))
    except OSError as error:
        raise Failure("cannot run %s: %s" % (setup, error))
    if finished.returncode != 0:
        raise Failure("%s ended with status %d:\n%s%s" % (" ".join(command), finished.returncode,
                                                          finished.stdout, finished.stderr))
    try:
        with open(manifest) as file:
            return file.read()
    except OSError:
        raise Failure("%s succeeded but wrote no %s, where %s reads it:\n%s" % (
            " ".join(command), manifest, browser, finished.stdout))


def stop_process_group(process, timeout=15):
    """Ends the browser started in a session of its own, and whatever of its
    group is left: SIGTERM, then SIGKILL after `timeout` seconds."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            pass
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()
