#!/usr/bin/env bash
# Runs every test again as a user without privileges and under umask 077.
# Root opens a file of mode 0000, writes into a folder without write
# permission and passes every owner check; a user does not. A private umask
# shows every file or folder whose mode was left to it.
#
# As root: makes the system user zq-tests when missing, copies the source
# into a new folder under /var/tmp (the checkout may sit where that user
# cannot reach, such as /root, and the test programs run other programs by
# their absolute paths), and builds (Release) and tests there as that user,
# with a home and a temporary folder of its own; the folder goes when done.
# As anyone else: runs the tests of build/ again, as the caller.
set -euo pipefail
cd "$(dirname "$0")/.."

# The tests see only these variables, so none of the caller's settings
# (DISPLAY, XDG_*, a TMPDIR elsewhere) leak in.
clean_env() {
  env=(env -i PATH="$PATH" LANG=C.UTF-8 HOME="$1/home" TMPDIR="$1/tmp")
  [ -z "${CI:-}" ] || env+=(CI="$CI")
}

tests='umask 077
mkdir -p "$HOME" "$TMPDIR"
cd "$1"
ctest -j"$(nproc)" --output-on-failure'

if [ "$(id -u)" -ne 0 ]; then
  [ -f build/CTestTestfile.cmake ] || bash scripts/build.sh build -DZQ_WERROR=ON
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  clean_env "$scratch"
  "${env[@]}" bash -c "$tests" unprivileged-tests "$PWD/build"
  exit 0
fi

user=zq-tests
id -u "$user" >/dev/null 2>&1 ||
  useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"

base=$(mktemp -d /var/tmp/zq-unprivileged.XXXXXX)
trap 'rm -rf "$base"' EXIT
chmod 0755 "$base"
mkdir "$base/src"
tar -C . --exclude=./.git --exclude='./build*' --exclude=./Testing -cf - . |
  tar -C "$base/src" --no-same-owner -xf -
chmod -R a+rX "$base/src"
install -d -o "$user" -g "$user" -m 0700 "$base/work"

clean_env "$base/work"
setpriv --reuid="$user" --regid="$user" --init-groups --inh-caps=-all -- \
  "${env[@]}" bash -c "umask 077
bash \"\$2/scripts/build.sh\" \"\$1\" -DZQ_WERROR=ON -DCMAKE_BUILD_TYPE=Release
$tests" unprivileged-tests "$base/work/build" "$base/src"
