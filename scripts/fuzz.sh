#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each in turn for SECONDS
# (default 60; 0 for no limit), starting from its seed corpus in fuzz/corpus:
#   fuzz.sh [--long] [--runs N] [SECONDS] [TARGET...]
# By default the targets have AddressSanitizer and UndefinedBehaviorSanitizer
# and are built in build-fuzz. --long builds them with
# UndefinedBehaviorSanitizer only, several times faster, in build-fuzz-fast:
# for long runs, whose corpus is then replayed under the default build.
# --runs stops each target after N executions.
# Inputs that find new paths are kept in DIR/corpus, never in the tree. A
# finding stops the run with exit status 1 and leaves the input in
# DIR/findings; replay it with DIR/TARGET_fuzzer FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-fuzz
asan=ON
runs=-1
while [ $# -gt 0 ]; do
  case "$1" in
    --long) out=build-fuzz-fast asan=OFF; shift ;;
    --runs) runs=$2; shift 2 ;;
    *) break ;;
  esac
done
seconds=${1:-60}
shift || true
bash scripts/install-deps.sh

CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_FUZZ=ON -DZQ_FUZZ_ASAN="$asan" \
  >/dev/null
cmake --build "$out" --target zq_fuzzers -- -j"$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

mkdir -p "$out/findings" "$out/logs"
printf '%-16s %12s %10s %8s %8s\n' target executions exec/s cov ft
for target in "${targets[@]}"; do
  corpus="$out/corpus/$target"
  log="$out/logs/$target.log"
  mkdir -p "$corpus"
  if ! "$out/${target}_fuzzer" -max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$out/findings/$target-" "$corpus" "fuzz/corpus/$target" \
      >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "$target: finding, see $log and $out/findings/" >&2
    exit 1
  fi
  awk -v target="$target" '
    / cov: / { for (i = 1; i < NF; i++) { if ($i == "cov:") cov = $(i + 1); if ($i == "ft:") ft = $(i + 1) } }
    /^stat::number_of_executed_units:/ { runs = $2 }
    /^stat::average_exec_per_sec:/ { rate = $2 }
    END { printf "%-16s %12s %10s %8s %8s\n", target, runs, rate, cov, ft }' "$log"
done
