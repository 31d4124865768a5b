#!/usr/bin/env bash
# Installs the build into a scratch prefix, directly and staged through
# DESTDIR, checks what lands where, and runs the black-box tests against the
# installed program.
# Usage: install.sh CMAKE BUILD_DIR SOURCE_DIR A_TEST
set -euo pipefail

cmake=$1
build=$2
source=$3
a_test=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

expect_installed() {
    local root=$1
    [ -x "$root/bin/a" ] || { echo "FAILED  no executable $root/bin/a"; exit 1; }
    cmp "$source/doc/a.1" "$root/share/man/man1/a.1" || { echo "FAILED  $root/share/man/man1/a.1"; exit 1; }
    echo "ok      $root/bin/a and $root/share/man/man1/a.1"
}

"$cmake" --install "$build" --prefix "$scratch/prefix" --component a
expect_installed "$scratch/prefix"

DESTDIR="$scratch/stage" "$cmake" --install "$build" --prefix /usr --component a
expect_installed "$scratch/stage/usr"

if command -v man >/dev/null; then
    found=$(MANPATH="$scratch/prefix/share/man" man -w a)
    [ "$found" = "$scratch/prefix/share/man/man1/a.1" ] || { echo "FAILED  man -w a found '$found'"; exit 1; }
    echo "ok      man finds the installed page"
else
    echo "skipped man -w a: man is not installed"
fi

"$a_test" --gtest_brief=1 "$scratch/prefix/bin/a"
