#!/usr/bin/env bash
# Installs, builds, and runs the host on the demo conversation in a
# throw-away home folder, printing every reply.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build >&2 | tail -n 3 >&2

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/home" "$tree/tmp" "$tree/sysroot" "$tree/data/Quorrel Network/Quorrel/BHO"
HOME="$tree/home" XDG_DATA_HOME="$tree/data" TMPDIR="$tree/tmp" QUORREL_SYSROOT="$tree/sysroot" \
  build/zq_client < examples/demo.jsonl
