"""How each browser is found, told where the host is, and started headless
with the test extension, sending nothing off the machine."""

import base64
import hashlib
import json
import os
import shutil
import subprocess

from harness import Failure, Skip, free_port, kHostName
from marionette import Marionette

kStartTimeout = 60


def _popen(command, environment, log):
    with open(log, "ab") as output:
        try:
            # A session of its own, so that the test can end the whole group.
            return subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL, stdout=output,
                                    stderr=subprocess.STDOUT, start_new_session=True)
        except OSError as error:
            raise Failure("cannot start %s: %s" % (command[0], error))


class Chromium:
    name = "chromium"
    id_option = "--chrome-extension"
    source = "extension"

    def find(self):
        # The binary itself: Debian's wrapper script adds flags of its own,
        # among them an empty --load-extension.
        for program in ("/usr/lib/chromium/chromium", shutil.which("chromium")):
            if program and os.access(program, os.X_OK):
                return program
        raise Skip("Chromium is not installed (no /usr/lib/chromium/chromium, no chromium on PATH)")

    @staticmethod
    def extension_id(manifest):
        """The ID Chromium gives an extension with a "key": the first 16
        bytes of the SHA-256 of the DER public key, hex digits as a to p."""
        digest = hashlib.sha256(base64.b64decode(manifest["key"])).hexdigest()[:32]
        return "".join(chr(ord("a") + int(digit, 16)) for digit in digest)

    @staticmethod
    def user_data_dir(scratch):
        # Where the browser keeps its profile by default, so that a per-user
        # registration finds it.
        return os.path.join(scratch.config, "chromium")

    def manifest_path(self, scratch):
        return os.path.join(self.user_data_dir(scratch), "NativeMessagingHosts", kHostName + ".json")

    @staticmethod
    def host_arguments(extension_id, manifest_path):
        return ["chrome-extension://%s/" % extension_id]

    def start(self, program, scratch, extension, environment, log):
        command = [
            program, "--headless=new", "--user-data-dir=" + self.user_data_dir(scratch),
            "--load-extension=" + extension, "--disable-extensions-except=" + extension,
            "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-gpu", "--disable-quic",
            "--disable-breakpad", "--proxy-server=127.0.0.1:%d" % free_port(),
        ]
        if os.geteuid() == 0:
            command.append("--no-sandbox")  # Chromium refuses to run its sandbox as root
        self.process = _popen(command + ["about:blank"], environment, log)
        return self.process

    def close(self):
        pass


class Firefox:
    name = "firefox"
    id_option = "--firefox-addon"
    source = "addon"

    def find(self):
        for name in ("firefox-esr", "firefox"):
            program = shutil.which(name)
            if program:
                return program
        raise Skip("Firefox is not installed (no firefox-esr or firefox on PATH)")

    @staticmethod
    def extension_id(manifest):
        return manifest["browser_specific_settings"]["gecko"]["id"]

    def manifest_path(self, scratch):
        return os.path.join(scratch.home, ".mozilla", "native-messaging-hosts", kHostName + ".json")

    @staticmethod
    def host_arguments(extension_id, manifest_path):
        return [manifest_path, extension_id]

    def start(self, program, scratch, extension, environment, log):
        profile = scratch.path("profile")
        os.makedirs(profile)
        port = free_port()
        with open(os.path.join(profile, "user.js"), "w") as prefs:
            for name, value in self._preferences(port, free_port()):
                prefs.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        environment = dict(environment, MOZ_HEADLESS="1", MOZ_CRASHREPORTER_DISABLE="1")
        command = [program, "--headless", "--marionette", "--no-remote", "--profile", profile, "about:blank"]
        self.process = _popen(command, environment, log)
        self.marionette = Marionette(port, kStartTimeout, lambda: self.process.poll() is None)
        self.marionette.command("WebDriver:NewSession", {"capabilities": {}})
        self.marionette.command("Addon:Install", {"path": extension, "temporary": True})
        return self.process

    @staticmethod
    def _preferences(marionette_port, closed_port):
        """Marionette's port, and everything that would reach out of the
        machine pointed at a closed loopback port or turned off. Loopback
        itself is never proxied, so the test's server stays reachable."""
        preferences = [("marionette.port", marionette_port), ("network.proxy.type", 1)]
        for scheme in ("http", "ssl", "socks"):
            preferences += [("network.proxy." + scheme, "127.0.0.1"), ("network.proxy.%s_port" % scheme, closed_port)]
        preferences += [
            ("network.proxy.socks_remote_dns", True),
            ("network.dns.disablePrefetch", True),
            ("network.prefetch-next", False),
            ("network.captive-portal-service.enabled", False),
            ("network.connectivity-service.enabled", False),
            ("app.update.auto", False),
            ("app.update.enabled", False),
            ("app.normandy.enabled", False),
            ("extensions.update.enabled", False),
            ("extensions.getAddons.cache.enabled", False),
            ("extensions.blocklist.enabled", False),
            ("datareporting.policy.dataSubmissionEnabled", False),
            ("datareporting.healthreport.uploadEnabled", False),
            ("toolkit.telemetry.enabled", False),
            ("toolkit.telemetry.unified", False),
            ("toolkit.telemetry.archive.enabled", False),
            ("browser.ping-centre.telemetry", False),
            ("browser.safebrowsing.malware.enabled", False),
            ("browser.safebrowsing.phishing.enabled", False),
            ("browser.safebrowsing.downloads.enabled", False),
            ("browser.shell.checkDefaultBrowser", False),
            ("browser.startup.homepage_override.mstone", "ignore"),
            ("browser.newtabpage.enabled", False),
            ("browser.search.update", False),
            ("services.settings.server", "http://127.0.0.1:%d/v1" % closed_port),
        ]
        return preferences

    def close(self):
        if getattr(self, "marionette", None):
            self.marionette.close()


kBrowsers = {"chromium": Chromium, "firefox": Firefox}


def browser_named(name):
    if name not in kBrowsers:
        raise Failure("no browser %r; known: %s" % (name, ", ".join(kBrowsers)))
    return kBrowsers[name]()
