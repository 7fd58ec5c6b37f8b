#!/usr/bin/env bash
# Builds and runs the micro-benchmarks of the per-request path (Google
# Benchmark): microbench.sh [benchmark options, e.g. --benchmark_filter=IsDownload]
# BUILD_DIR picks the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! grep -q '^build zq_microbench:' "$dir/build.ninja"; then
  echo "microbench.sh: Google Benchmark was not found; install it with: bash scripts/install-deps.sh" >&2
  exit 1
fi
cmake --build "$dir" --target zq_microbench -- -j"$(nproc)"
exec "$dir/zq_microbench" "$@"
