#!/usr/bin/env bash
# Builds the Windows installer build-windows/zq-ext-chrome-VERSION-win32.exe
# with CPack's NSIS generator and Debian's makensis, from the Windows build
# that scripts/test-windows.sh --build-only makes (run first unless
# --no-build is given).
#   package-windows.sh [--no-build]
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  --no-build) ;;
  "") bash scripts/test-windows.sh --build-only ;;
  *) echo "usage: scripts/package-windows.sh [--no-build]" >&2; exit 2 ;;
esac
if ! command -v makensis >/dev/null; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  echo "installing: nsis" >&2
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq nsis >/dev/null
fi
build=$PWD/build-windows
rm -f "$build"/zq-ext-chrome-*-win32.exe
(cd "$build" && cpack -G NSIS >/dev/null) || {
  echo "cpack failed; makensis says:" >&2
  cat "$build"/_CPack_Packages/win32/NSIS/NSISOutput.log >&2 2>/dev/null || true
  exit 1
}
echo "installer: $(echo "$build"/zq-ext-chrome-*-win32.exe)"
