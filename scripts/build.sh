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
# jsoncpp's source, where scripts/install-deps.sh unpacked it, is linked into
# the host; without it the build uses the installed library.
jsoncpp=/usr/local/src/zq-ext-chrome/jsoncpp-1.9.5
[ ! -e "$jsoncpp/CMakeLists.txt" ] || options=("-DZQ_JSONCPP_SOURCE=$jsoncpp" "${options[@]}")
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$dir" "${targets[@]}" -- -j"$(nproc)"
