#!/usr/bin/env bash
# Runs the host under real browsers: installs Debian's chromium and
# firefox-esr (as root, or through sudo), builds if needed, and runs
# tests/browser/browser_test.py for each browser. Prints PASS, FAIL or SKIP
# per browser with the reason; exits non-zero when a browser failed, or
# could not be installed and so was skipped.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 1

browsers=(chromium firefox)
declare -A package=([chromium]=chromium [firefox]=firefox-esr)
declare -A skip_reason=()
# Each browser's test ends well within this; a hung one is stopped here.
time_limit=300

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo -n)
log=$(mktemp)
trap 'rm -f "$log"' EXIT

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

updated=no
for browser in "${browsers[@]}"; do
  name=${package[$browser]}
  installed "$name" && continue
  echo "installing $name" >&2
  if [ "$updated" = no ]; then
    "${as_root[@]}" apt-get update -qq </dev/null >"$log" 2>&1 && updated=yes
  fi
  if [ "$updated" = no ] || ! DEBIAN_FRONTEND=noninteractive "${as_root[@]}" \
      apt-get install -y -qq "$name" </dev/null >"$log" 2>&1; then
    skip_reason[$browser]="could not install $name: $(tail -n 3 "$log" | tr '\n' ' ')"
  fi
done

if ! bash scripts/build.sh build >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi

summary=()
status=0
for browser in "${browsers[@]}"; do
  if [ -n "${skip_reason[$browser]:-}" ]; then
    echo "SKIP $browser: ${skip_reason[$browser]}"
    summary+=("SKIP $browser")
    status=1
    continue
  fi
  started=$SECONDS
  timeout --kill-after=30 "$time_limit" python3 tests/browser/browser_test.py "$browser" \
    --host build/zq_ext_chrome --setup build/zq_ext_chrome_setup </dev/null
  result=$?
  case $result in
    0) verdict=PASS ;;
    77) verdict=SKIP; status=1 ;;
    124 | 137) verdict=FAIL; status=1; echo "FAIL $browser: still running after $time_limit s" ;;
    *) verdict=FAIL; status=1 ;;
  esac
  summary+=("$verdict $browser ($((SECONDS - started)) s)")
done
line=""
for verdict in "${summary[@]}"; do line+="${line:+, }$verdict"; done
echo "browsers: $line"
exit $status
