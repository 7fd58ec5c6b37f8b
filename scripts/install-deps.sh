#!/usr/bin/env bash
# Installs what the build and the tests need, from Debian's packages.
# With --package, also what building and checking the Debian package needs
# (scripts/package.sh) and makensis for the Windows installer
# (scripts/package-windows.sh). Does nothing when everything is already there.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config python3
  libjsoncpp-dev libgtest-dev libx11-dev libcurl4-openssl-dev
  libunwind-dev libbenchmark-dev
  xvfb xdotool
  clang libclang-rt-dev
  passwd util-linux
  aria2
)
if [ "${1:-}" = --package ]; then
  packages+=(dpkg-dev fakeroot file lintian nsis)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "installing: ${missing[*]}" >&2
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
