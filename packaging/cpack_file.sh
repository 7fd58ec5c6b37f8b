#!/bin/sh
# `file` as CPack sees it when it builds the Debian package: shared objects
# are called "shared library", so that CPack adds no ldconfig maintainer
# scripts for the host's private crash reporter (it is loaded by path, never
# through the linker cache, and a postrm would keep the package's record
# after removal). dpkg-shlibdeps still gets every dynamically linked file.
out=$(file "$@") || exit
printf '%s\n' "$out" | sed 's/shared object/shared library/'
