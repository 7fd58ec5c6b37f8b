#!/usr/bin/env bash
# Installs what the build and the tests need, from Debian's packages.
# With --package, also what building and checking the Debian package needs
# (scripts/package.sh) and makensis for the Windows installer
# (scripts/package-windows.sh). Also unpacks the Debian sources of jsoncpp
# and libunwind into /usr/local/src/zq-ext-chrome, which scripts/build.sh
# links into the host and its crash library statically. Does nothing when
# everything is already there.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config python3
  libjsoncpp-dev libgtest-dev libx11-dev libcurl4-openssl-dev dpkg-dev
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
unpacked=/usr/local/src/zq-ext-chrome
jsoncpp=$unpacked/jsoncpp-1.9.5
libunwind=$unpacked/libunwind-1.6.2
[ ${#missing[@]} -eq 0 ] && [ -e "$jsoncpp/CMakeLists.txt" ] && [ -e "$libunwind/configure" ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
sources=/etc/apt/sources.list.d/debian-src.sources
if [ ! -e "$sources" ]; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | "${as_root[@]}" tee "$sources" >/dev/null
fi
[ ${#missing[@]} -eq 0 ] || echo "installing: ${missing[*]}" >&2
"${as_root[@]}" apt-get update -qq
[ ${#missing[@]} -eq 0 ] ||
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null

# The same jsoncpp as the packaged one (1.9.5), as source: the host links it
# in, so that it binds no symbols of it at start.
if [ ! -e "$jsoncpp/CMakeLists.txt" ]; then
  download=$(mktemp -d)
  (cd "$download" && apt-get source --download-only libjsoncpp >/dev/null 2>&1)
  "${as_root[@]}" mkdir -p "$unpacked"
  "${as_root[@]}" tar -C "$unpacked" --no-same-owner -xzf "$download"/libjsoncpp_1.9.5.orig.tar.gz
  rm -rf "$download"
fi
# The same libunwind as the packaged one (1.6.2, with Debian's patches), as
# source: the packaged archive cannot go into a shared library.
if [ ! -e "$libunwind/configure" ]; then
  download=$(mktemp -d)
  (cd "$download" && apt-get source --download-only libunwind >/dev/null 2>&1 &&
    dpkg-source --no-check -x libunwind_1.6.2-*.dsc libunwind >/dev/null)
  "${as_root[@]}" mkdir -p "$unpacked"
  "${as_root[@]}" rm -rf "$libunwind"
  "${as_root[@]}" cp -R "$download/libunwind" "$libunwind"
  rm -rf "$download"
fi
