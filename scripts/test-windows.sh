#!/usr/bin/env bash
# Builds the Windows host with mingw-w64 into build-windows/ and its
# installer (scripts/package-windows.sh), then runs the unit and end-to-end
# tests and the installer's tests under Wine, in a throwaway prefix:
#   test-windows.sh [--build-only]
# --build-only stops after the build of the programs, before the installer.
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
[ "${1:-}" != "--build-only" ] || build_only=1
root=$PWD
build=$root/build-windows

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
packages=(cmake ninja-build python3 dpkg-dev g++-mingw-w64-i686-posix libgtest-dev wine wine32:i386 wine64 xvfb xauth nsis)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
# jsoncpp has no mingw package: its Debian source is built with the host.
sources=/etc/apt/sources.list.d/debian-src.sources
if [ ${#missing[@]} -gt 0 ] || [ ! -e "$sources" ]; then
  echo "installing: ${missing[*]}" >&2
  "${as_root[@]}" dpkg --add-architecture i386
  if [ ! -e "$sources" ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | "${as_root[@]}" tee "$sources" >/dev/null
  fi
  "${as_root[@]}" apt-get update -qq
  [ ${#missing[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

jsoncpp=$build/deps/jsoncpp-1.9.5
if [ ! -e "$jsoncpp/CMakeLists.txt" ]; then
  mkdir -p "$build/deps"
  (cd "$build/deps" && apt-get source --download-only libjsoncpp >/dev/null 2>&1 &&
    tar xzf libjsoncpp_1.9.5.orig.tar.gz)
fi

# A build folder configured from another source folder is configured anew.
if [ -e "$build/CMakeCache.txt" ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DZQ_JSONCPP_SOURCE="$jsoncpp" >/dev/null
cmake --build "$build" -- -j2
[ "$build_only" -eq 0 ] || exit 0
bash scripts/package-windows.sh --no-build

# A prefix of this run only, and a wineserver kept alive across the tests
# and stopped at the end. Wine's first start in a new prefix is slow: it
# gets minutes, not seconds.
export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/zq-wine.XXXXXX)
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
display_pid=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -z "$display_pid" ] || kill "$display_pid" 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:$((100 + $$ % 800))
  Xvfb "$DISPLAY" -nolisten tcp >/dev/null 2>&1 &
  display_pid=$!
fi
# The server is started first and kept, so that the services wineboot
# starts stay up for the whole run: started inside a test instead, they
# would hold ctest's output pipe open and it would wait for them.
booted=0
for attempt in 1 2 3; do
  wineserver -p
  if timeout 300 wineboot -i </dev/null >/dev/null 2>&1; then
    booted=1
    break
  fi
  echo "wine start-up failed (attempt $attempt), retrying" >&2
  wineserver -k >/dev/null 2>&1 || true
done
[ "$booted" -eq 1 ] || { echo "wine would not start" >&2; exit 1; }
(cd "$build" && ctest --output-on-failure </dev/null)
# The installer last: it installs into the prefix that the tests above used.
python3 tests/installer/installer_test.py "$build"/zq-ext-chrome-*-win32.exe </dev/null
