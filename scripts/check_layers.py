#!/usr/bin/env python3
"""Keeps the includes of the tree to its rooms and layers.

Every folder but tests/ is checked. A folder includes only its own headers
and those of the folders its rule names. System headers (anything but the
C++ standard library and the libraries a folder is built on) belong to the
system folders alone: linux/ and win/ inside platform/ and inside each room
(host/, bug_handler/, setup/, tools/, aria2_agent/). A system folder may include what its
parent may, and the system folder of the platform for the same system.
No two files include each other's headers, directly or round a longer
loop. Prints each violation as file:line and exits 1 when there is one.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

HOST_LAYERS = {"base", "platform", "peerid", "bridge", "env", "policy", "report", "host"}
# The folders a folder may include from, itself included.
ALLOWED = {
    "base": {"base"},
    "platform": {"base", "platform"},
    "platform/memory": {"base", "platform", "platform/memory"},
    "peerid": {"base", "platform", "peerid"},
    "bridge": {"base", "platform", "bridge"},
    "env": {"base", "platform", "bridge", "env"},
    "policy": {"base", "platform", "env", "policy"},
    "report": {"base", "platform", "bridge", "env", "report"},
    "host": HOST_LAYERS,
    "bug_handler": {"bug_handler"},
    "aria2_agent": {"aria2_agent"},
    "setup": {"base", "platform", "bridge", "env", "policy", "bug_handler", "setup"},
    "setup/memory": {"base", "platform", "platform/memory", "setup", "setup/memory"},
    "tools": {"base", "platform", "tools"},
    "fuzz": HOST_LAYERS | {"platform/memory", "bug_handler", "setup", "aria2_agent", "fuzz"},
}
SYSTEMS = ("linux", "win")
# Published headers that any folder may include: the crash reporter's C
# interface and where its reports go, and the download agent's C interface.
PUBLISHED = {"bug_handler/bug_handler_abi.h", "bug_handler/report_location.h", "platform/automation_abi.h"}
# Not checked: the tests run the programs and may use anything.
UNCHECKED = ("tests/",)
# Unit tests may use the in-memory platform, the tests' helpers, and the
# layers above the one they test, to check it on the real system.
TEST_EXTRA = {"platform/memory", "setup/memory", "tests"} | HOST_LAYERS

STANDARD = set("""
algorithm any array atomic bitset cassert cctype cerrno cfloat charconv chrono cinttypes climits clocale
cmath codecvt complex condition_variable csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring
ctime cuchar cwchar cwctype deque exception execution filesystem forward_list fstream functional future
initializer_list iomanip ios iosfwd iostream istream iterator limits list locale map memory memory_resource
mutex new numeric optional ostream queue random ratio regex scoped_allocator set shared_mutex sstream stack
stdexcept streambuf string string_view system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector
""".split())
# Libraries the folders are built on, and who may use them.
LIBRARY_HEADERS = {
    "json/json.h": ("host/", "setup/", "fuzz/", "aria2_agent/"),
}
TEST_HEADERS = ("gtest/", "gmock/")
# The published C interfaces are C headers.
C_ABI_HEADERS = {"stdint.h", "stddef.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(path):
    parts = path.split("/")
    if len(parts) > 2 and (parts[1] in SYSTEMS or parts[1] == "memory"):
        return "/".join(parts[:2])
    return parts[0]


def system_of(folder):
    """The system a folder is written for, or None for a portable one."""
    parts = folder.split("/")
    return parts[1] if len(parts) == 2 and parts[1] in SYSTEMS else None


def allowed_for(folder):
    system = system_of(folder)
    if system is None:
        return ALLOWED.get(folder)
    parent = ALLOWED.get(folder.split("/")[0])
    if parent is None:
        return None
    return parent | {folder, "platform/" + system}


def is_test(path):
    name = os.path.basename(path)
    return name.endswith("_test.cc") or name.startswith("test_")


def sources():
    for top, dirs, files in os.walk(ROOT):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        for name in files:
            if name.endswith((".h", ".cc")):
                yield os.path.relpath(os.path.join(top, name), ROOT).replace(os.sep, "/")


def violations(path, text):
    folder = folder_of(path)
    allowed = allowed_for(folder)
    if allowed is None:
        yield 0, "is in a folder of no known layer"
        return
    if is_test(path):
        allowed = allowed | TEST_EXTRA
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        kind, header = match.groups()
        if kind == "<":
            if header in STANDARD:
                continue
            if any(path.startswith(p) for p in LIBRARY_HEADERS.get(header, ())):
                continue
            if is_test(path) and header.startswith(TEST_HEADERS):
                continue
            if path.endswith("_abi.h") and header in C_ABI_HEADERS:
                continue
            if system_of(folder) is not None:
                continue
            yield number, "system header <%s> outside a linux/ or win/ folder" % header
        elif header in PUBLISHED:
            continue
        elif folder_of(header) not in allowed:
            yield number, '"%s": %s may not include from %s' % (header, folder, folder_of(header))


def module_of(path):
    return os.path.splitext(path)[0]


def include_cycles(uses):
    """The loops in `uses` (a module -> the modules whose headers it includes)."""
    cycles, done = [], set()

    def visit(module, trail):
        for used in sorted(uses.get(module, ())):
            if used in trail:
                cycles.append(trail[trail.index(used):] + [used])
            elif used not in done:
                visit(used, trail + [used])
        done.add(module)

    for module in sorted(uses):
        if module not in done:
            visit(module, [module])
    return cycles


def main():
    found = 0
    uses = {}
    for path in sorted(sources()):
        with open(os.path.join(ROOT, path), encoding="utf-8") as source:
            text = source.read()
        if not is_test(path):
            for line in text.splitlines():
                match = INCLUDE.match(line)
                if match and match.group(1) == '"' and module_of(match.group(2)) != module_of(path):
                    uses.setdefault(module_of(path), set()).add(module_of(match.group(2)))
        if path.startswith(UNCHECKED):
            continue
        for number, message in violations(path, text):
            print("%s:%d: %s" % (path, number, message))
            found += 1
    for cycle in include_cycles(uses):
        print("include cycle: %s" % " -> ".join(cycle))
        found += 1
    if found:
        print("%d include(s) break the layers" % found)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
