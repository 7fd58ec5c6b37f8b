#!/usr/bin/env bash
# Builds the Debian package into build/ (cpack -G DEB). With --verify (as
# root, or through sudo) it then installs the package with apt, runs
# "zq_ext_chrome_setup check", removes the package, checks that nothing it
# put on the machine is left, and runs lintian on it.
set -euo pipefail
cd "$(dirname "$0")/.."
verify=false
case "${1:-}" in
  --verify) verify=true ;;
  "") ;;
  *) echo "usage: scripts/package.sh [--verify]" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh --package
bash scripts/build.sh build -DZQ_WERROR=ON
(cd build && rm -f zq-ext-chrome_*.deb && cpack -G DEB >/dev/null)
deb=$(echo "$PWD"/build/zq-ext-chrome_*.deb)
echo "package: $deb"
$verify || exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
manifests=(
  /etc/opt/chrome/native-messaging-hosts/com.quorrel.zq_ext_chrome.json
  /etc/chromium/native-messaging-hosts/com.quorrel.zq_ext_chrome.json
  /etc/opt/edge/native-messaging-hosts/com.quorrel.zq_ext_chrome.json
  /usr/lib/mozilla/native-messaging-hosts/com.quorrel.zq_ext_chrome.json
)
# Every path the package or its scripts may create, with the folders above.
paths() {
  { dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\.||; s|/$||'
    for manifest in "${manifests[@]}"; do
      dir=$manifest
      while [ "$dir" != / ]; do echo "$dir"; dir=$(dirname "$dir"); done
    done
  } | grep -v '^$' | sort -u
}
present() { while read -r path; do if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi; done; }

if dpkg-query -W -f='${Status}' zq-ext-chrome 2>/dev/null | grep -q installed; then
  echo "zq-ext-chrome is installed already; remove it first" >&2
  exit 1
fi
before=$(paths | present)

DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "$deb" >/dev/null
failed=0
for manifest in "${manifests[@]}"; do
  [ -f "$manifest" ] || { echo "FAIL: the package did not set up $manifest" >&2; failed=1; }
done
# check starts the installed host; as an ordinary user in a scratch home it
# writes nothing outside that home.
scratch=$(mktemp -d)
chown nobody "$scratch"
"${as_root[@]}" runuser -u nobody -- env -i PATH=/usr/bin:/bin HOME="$scratch" TMPDIR="$scratch" \
  zq_ext_chrome_setup check || { echo "FAIL: zq_ext_chrome_setup check" >&2; failed=1; }
rm -rf "$scratch"
# Built with jsoncpp's and libunwind's sources, the host and its crash
# library need no shared library but libc's.
if [ -e /usr/share/lintian/overrides/zq-ext-chrome ]; then
  for program in zq_ext_chrome libZQBugHandler.so; do
    others=$(ldd "/usr/lib/zq_ext_chrome/$program" | grep -vE 'linux-vdso|libc\.so|ld-linux' || true)
    [ -z "$others" ] || { echo "FAIL: $program needs more than libc: $others" >&2; failed=1; }
  done
fi

DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get remove -y -qq zq-ext-chrome >/dev/null
if dpkg-query -W -f='${Status}' zq-ext-chrome 2>/dev/null | grep -qv 'not-installed'; then
  echo "FAIL: dpkg still knows zq-ext-chrome: $(dpkg-query -W -f='${Status}' zq-ext-chrome)" >&2
  failed=1
fi
left=$(comm -13 <(echo "$before") <(paths | present))
if [ -n "$left" ]; then
  echo "FAIL: left behind after removal:" >&2
  echo "$left" >&2
  failed=1
fi

lintian --fail-on error "$deb" || { echo "FAIL: lintian reports errors" >&2; failed=1; }
[ $failed -eq 0 ] && echo "package: installs, works, removes cleanly, lintian clean"
exit $failed
