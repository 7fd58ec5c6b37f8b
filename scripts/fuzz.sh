#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz and runs each in turn
# for SECONDS (default 60), starting from its seed corpus in fuzz/corpus:
#   fuzz.sh [SECONDS] [TARGET...]
# Inputs that find new paths are kept in build-fuzz/corpus, never in the
# tree. A finding stops the run with exit status 1 and leaves the input in
# build-fuzz/findings; replay it with build-fuzz/TARGET_fuzzer FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
bash scripts/install-deps.sh

out=build-fuzz
CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_FUZZ=ON >/dev/null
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
  if ! "$out/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$out/findings/$target-" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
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
