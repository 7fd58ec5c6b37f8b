#!/usr/bin/env python3
"""Runs the built host under a real browser: registers it with the setup
program, starts the browser headless with the test extension in a throw-away
home, and checks the conversation the extension reports.

    browser_test.py chromium|firefox --host PATH --setup PATH

Exit status 0 when everything went as expected, 1 on a failure (with what
differed), 77 when the browser is not installed."""

import argparse
import json
import os
import shutil
import signal
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import conversation_plan as plan  # noqa: E402
from browsers import browser_named  # noqa: E402
from download_chain import DownloadChain, agent_beside  # noqa: E402
from harness import (Failure, ResultServer, Scratch, Skip, ask_host, host_processes,  # noqa: E402
                     register_host, stop_process_group, tail, wait_hosts_gone)

kHere = os.path.dirname(os.path.abspath(__file__))
kExitSkip = 77
# Every wait is bounded, so a hung browser or host fails the test.
kStepWaitMs = 20000
kResultTimeout = 150
kHostEndTimeout = 15


def read_bytes(path):
    try:
        with open(path, "rb") as file:
            return file.read()
    except OSError:
        return b""


class Run:
    """One browser's test in its scratch tree."""

    def __init__(self, browser, host, setup):
        self.browser = browser
        self.host = host
        self.setup = setup
        self.scratch = Scratch()
        self.checkpoints = {}
        self.chain = None

    def prepare(self):
        """Copies the extension, registers the host, seeds the host's files;
        returns the extension's folder."""
        extension = self.scratch.path("extension")
        shutil.copytree(os.path.join(kHere, self.browser.source), extension)
        shutil.copy(os.path.join(kHere, "conversation.js"), extension)
        with open(os.path.join(extension, "manifest.json")) as file:
            self.extension_id = self.browser.extension_id(json.load(file))
        self.environment = self.scratch.environment()
        self.manifest = self.browser.manifest_path(self.scratch)
        register_host(self.setup, self.host, self.browser.name, self.browser.id_option, self.extension_id,
                      self.environment, self.manifest)
        with open(os.path.join(self.scratch.bho, "BlackListPages"), "w") as file:
            file.write(plan.oversized_page_list())
        # Chromium also carries a download through the aria2 agent built
        # beside the host, to a file in the download folder.
        agent = agent_beside(self.host)
        if self.browser.name == "chromium" and agent is not None:
            self.chain = DownloadChain(self.setup, agent, self.scratch, self.environment)
        return extension

    def expected_quorrel_info(self, program):
        """The host's answer over a pipe, with the browser as the parent."""
        request = {"funcName": "GetQuorrelInfo"}
        expected = ask_host(self.host, self.environment, request)
        expected["result"][0]["parentProcess"] = os.path.basename(os.path.realpath(program))
        return expected

    def on_checkpoint(self, name):
        """Runs on the server's thread while the extension waits."""
        if name in ("host_running", "silent_send_pending"):
            # The host of a silent sendNativeMessage call is left waiting
            # for a message by the browser, until the browser ends.
            self.checkpoints[name] = host_processes(self.host, self.scratch.home)
        else:
            pending = [process.pid for process in self.checkpoints.get("silent_send_pending", [])]
            self.checkpoints[name] = wait_hosts_gone(self.host, self.scratch.home, kHostEndTimeout, pending)
            if name == "port_closed":
                self.checkpoints["sites_file"] = read_bytes(os.path.join(self.scratch.bho, "BlackListWebsites"))
        return {"hosts": len(self.checkpoints[name])}

    def converse(self, program, extension, steps):
        server = ResultServer(self.on_checkpoint)
        log = self.scratch.path("browser.log")
        try:
            with open(os.path.join(extension, "plan.json"), "w") as file:
                json.dump(plan.extension_plan(steps, server.url, kStepWaitMs), file, ensure_ascii=False)
            self.browser.start(program, self.scratch, extension, self.environment, log)
            return server.wait_result(kResultTimeout, lambda: self.browser.process.poll() is None)
        except Failure as failure:
            raise Failure("%s\n--- last lines of the browser's output ---\n%s" % (failure, tail(log)))
        finally:
            self.browser.close()
            if getattr(self.browser, "process", None):
                stop_process_group(self.browser.process)
            server.close()

    def host_checks(self, expected_arguments):
        """(name, problem) for what /proc showed of the host."""
        checks = []
        running = self.checkpoints.get("host_running")
        if running is not None and len(running) != 1:
            checks.append(("one_host_for_the_port", "%d host processes: %s" % (len(running), running)))
        elif running:
            host = running[0]
            print("  host started as %s, by %s" % (host.argv, host.parent_image))
            got = [os.path.realpath(host.argv[0])] + host.argv[1:]
            want = [self.host] + expected_arguments
            checks.append(("host_arguments", None if got == want else "expected %s, got %s" % (want, got)))
            scratch_environment = {"XDG_DATA_HOME": self.scratch.data, "TMPDIR": self.scratch.temp,
                                   "QUORREL_SYSROOT": self.scratch.sysroot}
            got_environment = {name: host.environ.get(name) for name in scratch_environment}
            checks.append(("host_environment_is_scratch", None if got_environment == scratch_environment else
                           "expected %s, got %s" % (scratch_environment, got_environment)))
        pending = self.checkpoints.get("silent_send_pending")
        if pending is not None:
            print("  after a silent sendNativeMessage: %s" % (
                "its host still waits for a message" if pending else "no host left"))
            checks.append(("at_most_the_silent_host", None if len(pending) <= 1 else
                           "hosts running: %s" % [str(process) for process in pending]))
        for name in ("host_running", "silent_send_pending", "port_closed", "all_closed"):
            if name not in self.checkpoints:
                checks.append((name, "the extension never got there"))
        for name in ("port_closed", "all_closed"):
            left = self.checkpoints.get(name)
            if left:
                checks.append(("no_host_after_" + name, "still running %d s later: %s" % (
                    kHostEndTimeout, [str(process) for process in left])))
            elif left is not None:
                checks.append(("no_host_after_" + name, None))
        sites = self.checkpoints.get("sites_file", b"")
        line = plan.kSite.encode() + b"\n"
        checks.append(("site_stored_as_utf8", None if line in sites else "BlackListWebsites holds %r" % sites))
        return checks

    def leftover_check(self):
        """Hosts must end when the browser does; any left are killed here."""
        left = wait_hosts_gone(self.host, self.scratch.home, kHostEndTimeout)
        for host in left:
            os.kill(host.pid, signal.SIGKILL)
        return ("no_host_after_browser_exit", None if not left else
                "still running %d s after the browser ended: %s" % (kHostEndTimeout, [h.pid for h in left]))


def run(name, host, setup):
    """Prints every check; returns True when all of them passed."""
    browser = browser_named(name)
    program = browser.find()
    test = Run(browser, host, setup)
    try:
        started = time.monotonic()
        extension = test.prepare()
        steps = plan.build_plan(test.expected_quorrel_info(program))
        if test.chain is not None:
            steps = plan.with_hand_off(steps, test.chain.request())
        observed = test.converse(program, extension, steps)
        elapsed = time.monotonic() - started
        print("  %s, extension %s, conversation done in %.1f s" % (
            observed.get("user_agent", "?"), observed.get("extension_id"), elapsed))
        if "error" in observed:
            raise Failure("the extension failed: %s" % observed["error"])
        checks = [("extension_id", None if observed.get("extension_id") == test.extension_id else
                   "expected %s, got %s" % (test.extension_id, observed.get("extension_id")))]
        checks += plan.compare(steps, observed)
        checks += test.host_checks(browser.host_arguments(test.extension_id, test.manifest))
        checks.append(test.leftover_check())
        if test.chain is not None:
            checks.append(test.chain.arrival_check())
        for step in ("quit", "send_enable_plugin", "send_quit"):
            print("  %s: %s" % (step, plan.detail(observed, step) or "closed without an error text"))
    finally:
        if test.chain is not None:
            test.chain.close()
        test.scratch.remove()
    failed = [(check, problem) for check, problem in checks if problem is not None]
    for check, problem in checks:
        print("  %-4s %s" % ("ok" if problem is None else "FAIL", check))
        if problem is not None:
            print("       " + problem.replace("\n", "\n       "))
    return not failed


def main():
    # Line by line, so that what was printed survives a kill from outside.
    sys.stdout.reconfigure(line_buffering=True, errors="backslashreplace")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("browser", help="chromium or firefox")
    parser.add_argument("--host", required=True, help="the built zq_ext_chrome")
    parser.add_argument("--setup", required=True, help="the built zq_ext_chrome_setup")
    arguments = parser.parse_args()
    host, setup = os.path.realpath(arguments.host), os.path.realpath(arguments.setup)
    # A time-out from outside still ends the browser and removes the tree.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("FAIL %s: stopped from outside" % arguments.browser))
    print("%s: the host %s under the browser" % (arguments.browser, host))
    try:
        passed = run(arguments.browser, host, setup)
    except Skip as skip:
        print("SKIP %s: %s" % (arguments.browser, skip))
        return kExitSkip
    except Failure as failure:
        print("FAIL %s: %s" % (arguments.browser, failure))
        return 1
    print("%s %s" % ("PASS" if passed else "FAIL", arguments.browser))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
