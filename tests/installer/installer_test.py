#!/usr/bin/env python3
"""The Windows installer under Wine: silent install for every user and for
the current user, the files and registry values it leaves, the host it
registers answering a request, and the uninstaller taking back exactly what
was put there and nothing that was not.

    installer_test.py INSTALLER.exe [unittest options]

Runs in the Wine prefix of WINEPREFIX (64-bit, with the wineserver already
running, as scripts/test-windows.sh leaves it); the registry is read with
Wine's reg.exe, the files through the prefix's drive_c.
"""

import ctypes
import json
import os
import re
import select
import struct
import subprocess
import shutil
import sys
import tempfile
import time
import unittest

INSTALLER = None  # set from the command line

VERSION = "1.0.0.7"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\zq_ext_chrome"
HOST_KEY = r"NativeMessagingHosts\com.quorrel.zq_ext_chrome"
# The vendor key each browser the installer registers with reads, and the
# manifest it names there.
VENDORS = {
    r"Google\Chrome": "com.quorrel.zq_ext_chrome.chromium.json",
    "Chromium": "com.quorrel.zq_ext_chrome.chromium.json",
    r"Microsoft\Edge": "com.quorrel.zq_ext_chrome.chromium.json",
    "Mozilla": "com.quorrel.zq_ext_chrome.firefox.json",
}
INSTALLED_FILES = {
    "zq_ext_chrome.exe", "ZQBugHandler.dll", "zq_ext_chrome_setup.exe", "zq_ext_chrome.defaults",
    "Uninstall.exe", "com.quorrel.zq_ext_chrome.chromium.json", "com.quorrel.zq_ext_chrome.firefox.json",
}
DEFAULT_FOLDER = r"C:\Program Files (x86)\Quorrel Network\zq_ext_chrome"
# Below a folder of the vendor's name, which another program shares.
CHOSEN_FOLDER = r"C:\Tools\Quorrel Network\zq"
# A guard against a hung Wine, not a measure of speed.
HANG_GUARD = 600

# The uninstaller copies itself to %TEMP% and runs from there while the copy
# the test started returns at once; as the subreaper of everything the test
# starts, the test inherits that copy and waits for it.
PR_SET_CHILD_SUBREAPER = 36


def wine(*arguments, check=True):
    """Runs a program under Wine to its end: its status and its output.
    The output goes through a file: a pipe stays open for as long as the
    console helper Wine starts beside a console program does."""
    with tempfile.TemporaryFile() as output_file:
        run = subprocess.run(["wine", *arguments], stdin=subprocess.DEVNULL, stdout=output_file,
                             stderr=subprocess.STDOUT, timeout=HANG_GUARD)
        output_file.seek(0)
        output = output_file.read().decode("utf-8", "replace")
    if check and run.returncode != 0:
        raise AssertionError(f"wine {' '.join(arguments)}: status {run.returncode}\n{output}")
    return run.returncode, output


def unix_path(windows_path):
    """C:\\x\\y in the prefix's drive_c."""
    drive, rest = windows_path[:2], windows_path[3:]
    assert drive.upper() == "C:", windows_path
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", *rest.split("\\"))


VALUE_LINE = re.compile(r"^ {4}(.*?) {4}(REG_\w+)(?: {4}(.*))?$")


def reg_values(key, view=32):
    """The values of `key` in the registry `view` (32 or 64) by name, the
    unnamed one as "": None when there is no such key."""
    status, output = wine("reg", "query", key, f"/reg:{view}", check=False)
    if status != 0:
        return None
    values = {}
    for line in output.splitlines():
        match = VALUE_LINE.match(line.rstrip("\r"))
        if match:
            name = "" if match.group(1) == "(Default)" else match.group(1)
            values[name] = match.group(3) or ""
    return values


def reg_add(key, name, data, view=32):
    wine("reg", "add", key, *(["/ve"] if name == "" else ["/v", name]), "/d", data, "/f", f"/reg:{view}")


def reg_delete(key, view=32):
    wine("reg", "delete", key, "/f", f"/reg:{view}", check=False)


def our_orphans():
    """Processes whose parent went and that were handed to this one."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == os.getpid():
            found.append(int(entry))
    return found


def wait_for_orphans():
    deadline = time.monotonic() + HANG_GUARD
    for pid in our_orphans():
        while True:
            try:
                done, _ = os.waitpid(pid, os.WNOHANG)
            except ChildProcessError:
                break
            if done:
                break
            if time.monotonic() > deadline:
                raise AssertionError(f"process {pid} did not end")
            time.sleep(0.2)


def contents(folder):
    """The names in `folder`, sorted; None when it is gone."""
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else None


def split_command(command):
    """A Windows command line of one quoted program and plain words."""
    match = re.match(r'^"([^"]+)"((?: \S+)*)$', command)
    assert match, command
    return [match.group(1), *match.group(2).split()]


def exchange_frame(host_windows_path, arguments, request):
    """Starts the host as a browser does, sends one frame, returns the
    decoded reply."""
    host = subprocess.Popen(["wine", host_windows_path, *arguments], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        body = json.dumps(request).encode()
        host.stdin.write(struct.pack("<I", len(body)) + body)
        host.stdin.flush()

        def read(count):
            data = b""
            while len(data) < count:
                ready, _, _ = select.select([host.stdout], [], [], HANG_GUARD)
                if not ready:
                    raise AssertionError("the host did not answer")
                chunk = os.read(host.stdout.fileno(), count - len(data))
                if not chunk:
                    raise AssertionError(f"the host closed its output after {data!r}")
                data += chunk
            return data

        (length,) = struct.unpack("<I", read(4))
        return json.loads(read(length))
    finally:
        host.stdin.close()
        host.stdout.close()
        try:
            host.wait(timeout=HANG_GUARD)
        except subprocess.TimeoutExpired:
            host.kill()
            host.wait()


class InstallerTest(unittest.TestCase):
    # Values and keys of others under the vendor keys the installer writes
    # to, planted before it runs: (key, value name, data).
    FOREIGN = [
        (r"HKLM\Software\Google\Chrome\NativeMessagingHosts\com.other.host", "", r"C:\Other\host.json"),
        (r"HKLM\Software\Microsoft\Edge\SomethingElse", "Kept", "yes"),
        (r"HKLM\Software\Mozilla\NativeMessagingHosts\com.quorrel.zq_ext_chrome", "Note", "beside ours"),
        (r"HKCU\Software\Chromium\NativeMessagingHosts\com.other.host", "", r"C:\Other\host.json"),
    ]

    def tearDown(self):
        # What a failed test left, so that the next one starts clean.
        for hive in ("HKLM", "HKCU"):
            entry = reg_values(UNINSTALL_KEY.replace("HKLM", hive))
            if entry and "QuietUninstallString" in entry:
                self.uninstall(entry)
            for vendor in VENDORS:
                reg_delete(rf"{hive}\Software\{vendor}\{HOST_KEY}")
        for key, _, _ in self.FOREIGN:
            reg_delete(key)
        for folder in (os.path.dirname(unix_path(CHOSEN_FOLDER)), os.path.dirname(unix_path(DEFAULT_FOLDER))):
            shutil.rmtree(folder, ignore_errors=True)

    def install(self, *options):
        """Runs the installer with `options` as a command prompt would: Wine
        would put quotes around a /D= with spaces, which NSIS refuses."""
        self.assertNotIn(" ", INSTALLER)
        program = "Z:" + INSTALLER.replace("/", "\\")
        status, output = wine("cmd", "/c", " ".join([program, "/S", *options]), check=False)
        self.assertEqual(status, 0, output)

    def uninstall(self, entry):
        """Runs the uninstall entry's quiet command, as Windows does."""
        status, output = wine(*split_command(entry["QuietUninstallString"]), check=False)
        wait_for_orphans()
        self.assertEqual(status, 0, output)

    def plant_foreign(self):
        for key, name, data in self.FOREIGN:
            reg_add(key, name, data)

    def assert_foreign_kept(self):
        for key, name, data in self.FOREIGN:
            self.assertEqual((reg_values(key) or {}).get(name), data, f"{key} {name!r} is gone")

    def assert_uninstall_entry(self, hive, folder, mode):
        entry = reg_values(UNINSTALL_KEY.replace("HKLM", hive))
        self.assertIsNotNone(entry, f"no uninstall entry in {hive}")
        uninstaller = f'"{folder}\\Uninstall.exe" /{mode}'
        for name, expected in [("DisplayVersion", VERSION), ("Publisher", "Quorrel Network"),
                               ("InstallLocation", folder), ("UninstallString", uninstaller),
                               ("QuietUninstallString", uninstaller + " /S")]:
            self.assertEqual(entry.get(name), expected, f"{name} in {entry}")
        self.assertTrue(entry.get("DisplayName"), entry)
        return entry

    def assert_registered(self, hive, folder):
        for vendor, manifest in VENDORS.items():
            values = reg_values(rf"{hive}\Software\{vendor}\{HOST_KEY}")
            self.assertEqual((values or {}).get(""), f"{folder}\\{manifest}", vendor)
            if hive == "HKLM":
                # Written where a 32-bit program writes, not in the 64-bit view.
                self.assertIsNone(reg_values(rf"HKLM\Software\{vendor}\{HOST_KEY}", view=64), vendor)

    def assert_unregistered(self):
        for hive in ("HKLM", "HKCU"):
            for vendor in VENDORS:
                values = reg_values(rf"{hive}\Software\{vendor}\{HOST_KEY}")
                self.assertNotIn("", values or {}, rf"{hive}\{vendor}")
            self.assertIsNone(reg_values(UNINSTALL_KEY.replace("HKLM", hive)), hive)

    def assert_host_works(self, folder):
        status, output = wine(f"{folder}\\zq_ext_chrome_setup.exe", "check", check=False)
        self.assertEqual(status, 0, output)
        self.assertIn("Result: the host works with every browser checked.", output)
        with open(unix_path(f"{folder}\\com.quorrel.zq_ext_chrome.chromium.json")) as manifest:
            host = json.load(manifest)["path"]
        reply = exchange_frame(host, ["chrome-extension://kdfmnmcnfhcfkmgkhmhgekbdbejnbmap/", "--parent-window=0"],
                               {"funcName": "GetPluginEnabled"})
        self.assertEqual(reply.get("funcName"), "GetPluginEnabled", reply)
        self.assertIn("result", reply)

    def test_for_every_user_registers_the_host_and_uninstalls_only_what_it_added(self):
        self.plant_foreign()
        self.install()
        folder = DEFAULT_FOLDER
        self.assertEqual(set(contents(unix_path(folder)) or []), INSTALLED_FILES)
        entry = self.assert_uninstall_entry("HKLM", folder, "AllUsers")
        self.assert_registered("HKLM", folder)
        for vendor in VENDORS:
            self.assertIsNone(reg_values(rf"HKCU\Software\{vendor}\{HOST_KEY}"), vendor)
        self.assert_host_works(folder)

        self.uninstall(entry)
        # With the vendor's folder above it, which the installer made.
        vendor_folder = os.path.dirname(unix_path(folder))
        self.assertFalse(os.path.exists(vendor_folder), list(os.walk(vendor_folder)))
        self.assert_unregistered()
        self.assert_foreign_kept()

    def test_a_folder_of_the_users_choice_keeps_what_the_user_put_in_it(self):
        folder = CHOSEN_FOLDER
        self.install(f"/D={folder}")
        self.assertEqual(set(contents(unix_path(folder)) or []), INSTALLED_FILES)
        entry = self.assert_uninstall_entry("HKLM", folder, "AllUsers")
        self.assert_registered("HKLM", folder)
        notes = os.path.join(unix_path(folder), "notes", "mine.txt")
        neighbour = os.path.join(os.path.dirname(unix_path(folder)), "other", "kept.txt")
        for path in (notes, neighbour):
            os.makedirs(os.path.dirname(path))
            with open(path, "w") as file:
                file.write("not the installer's\n")

        self.uninstall(entry)
        self.assertEqual(contents(unix_path(folder)), ["notes"])
        for path in (notes, neighbour):
            self.assertEqual(contents(os.path.dirname(path)), [os.path.basename(path)])
        self.assert_unregistered()

    def test_installing_into_another_folder_takes_the_earlier_install_away(self):
        self.install()
        self.install(f"/D={CHOSEN_FOLDER}")
        self.assertFalse(os.path.exists(os.path.dirname(unix_path(DEFAULT_FOLDER))))
        self.assertEqual(set(contents(unix_path(CHOSEN_FOLDER)) or []), INSTALLED_FILES)
        entry = self.assert_uninstall_entry("HKLM", CHOSEN_FOLDER, "AllUsers")
        self.assert_registered("HKLM", CHOSEN_FOLDER)

        self.uninstall(entry)
        self.assertFalse(os.path.exists(unix_path(CHOSEN_FOLDER)))
        self.assert_unregistered()

    def test_for_the_current_user_registers_in_hkcu_only(self):
        self.plant_foreign()
        self.install("/CurrentUser")
        folder = (reg_values(UNINSTALL_KEY.replace("HKLM", "HKCU")) or {}).get("InstallLocation", "")
        self.assertRegex(folder, r"^C:\\users\\[^\\]+\\AppData\\Local\\Programs\\Quorrel Network\\zq_ext_chrome$")
        entry = self.assert_uninstall_entry("HKCU", folder, "CurrentUser")
        self.assertEqual(set(contents(unix_path(folder)) or []), INSTALLED_FILES)
        self.assert_registered("HKCU", folder)
        for vendor in VENDORS:
            self.assertNotIn("", reg_values(rf"HKLM\Software\{vendor}\{HOST_KEY}") or {}, vendor)
        self.assertIsNone(reg_values(UNINSTALL_KEY))
        self.assert_host_works(folder)

        self.uninstall(entry)
        self.assertFalse(os.path.exists(os.path.dirname(unix_path(folder))))
        self.assert_unregistered()
        self.assert_foreign_kept()


def main():
    global INSTALLER
    if len(sys.argv) < 2 or "WINEPREFIX" not in os.environ:
        sys.exit("usage: WINEPREFIX=... installer_test.py INSTALLER.exe [unittest options]")
    INSTALLER = os.path.abspath(sys.argv.pop(1))
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        sys.exit("cannot become the subreaper of the uninstaller's copy")
    unittest.main()


if __name__ == "__main__":
    main()
