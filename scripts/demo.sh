#!/usr/bin/env bash
# Installs, builds, and runs the host on the demo conversation in a
# throw-away home folder, printing every reply. Of the build's output only
# the last lines show, or all of it when the build fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
# Only what the demo runs: the host, its crash reporter and the client.
if ! bash scripts/build.sh build -- zq_ext_chrome zq_client >"$tree/build.log" 2>&1; then
  cat "$tree/build.log" >&2
  exit 1
fi
tail -n 3 "$tree/build.log" >&2

mkdir -p "$tree/home" "$tree/tmp" "$tree/sysroot" "$tree/data/Quorrel Network/Quorrel/BHO"
HOME="$tree/home" XDG_DATA_HOME="$tree/data" TMPDIR="$tree/tmp" QUORREL_SYSROOT="$tree/sysroot" \
  build/zq_client < examples/demo.jsonl
