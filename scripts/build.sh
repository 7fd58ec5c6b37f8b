#!/usr/bin/env bash
# Configures and builds into a folder: build.sh DIR [cmake options...] [-- targets...]
# Without targets it builds everything, tests included.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
[ $# -eq 0 ] || shift
targets=()
for target in "$@"; do targets+=(--target "$target"); done
# jsoncpp's and libunwind's sources, where scripts/install-deps.sh unpacked
# them, are linked into the host and the crash library; without them the
# build uses the installed libraries.
sources=/usr/local/src/zq-ext-chrome
[ ! -e "$sources/jsoncpp-1.9.5/CMakeLists.txt" ] || options=("-DZQ_JSONCPP_SOURCE=$sources/jsoncpp-1.9.5" "${options[@]}")
[ ! -e "$sources/libunwind-1.6.2/configure" ] || options=("-DZQ_LIBUNWIND_SOURCE=$sources/libunwind-1.6.2" "${options[@]}")
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$dir" "${targets[@]}" -- -j"$(nproc)"
