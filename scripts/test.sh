#!/usr/bin/env bash
# Installs, builds, and runs every test: the unit and end-to-end tests in a
# plain build, again as a user without privileges under umask 077 (see
# scripts/test-unprivileged.sh), and in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, then the Debian package (built, installed,
# checked and removed), the host under real Chromium and Firefox, and the
# Windows build under Wine; last, each fuzz target for 20 s.
# --quick runs only the first build's tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

bash scripts/build.sh build -DZQ_WERROR=ON
(cd build && ctest -j"$(nproc)" --output-on-failure)
[ "${1:-}" = --quick ] && exit 0

bash scripts/test-unprivileged.sh

bash scripts/build.sh build-sanitize -DZQ_WERROR=ON -DZQ_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest -j"$(nproc)" --output-on-failure)

bash scripts/package.sh --verify
bash scripts/test-browsers.sh
bash scripts/test-windows.sh
bash scripts/fuzz.sh 20
