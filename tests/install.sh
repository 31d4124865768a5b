#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Installs the build into a scratch prefix, directly and staged through
# DESTDIR, checks what lands where, and runs the installed program: the whole
# black-box suite where there is one, or else once, checking its output.
# Usage: install.sh CMAKE BUILD_DIR SOURCE_DIR suite A_TEST [ARGUMENTS...]
#        install.sh CMAKE BUILD_DIR SOURCE_DIR run [EMULATOR...]
# The installed program's path is appended to the suite's or the emulator's
# command line.
set -euo pipefail

cmake=$1
build=$2
source=$3
mode=$4
shift 4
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

case $mode in
suite)
    "$@" "$scratch/prefix/bin/a"
    ;;
run)
    out=$("$@" "$scratch/prefix/bin/a") || { echo "FAILED  the installed a exited with status $?"; exit 1; }
    [ "$out" = 0.12 ] || { echo "FAILED  the installed a wrote '$out'"; exit 1; }
    echo "ok      the installed a writes 0.12"
    ;;
*)
    echo "install.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac

# Last, so that a missing man skips only this check and not the ones above.
if ! command -v man >/dev/null; then
    status=0
    "$(dirname "$0")/lacking.sh" "man -w a: man is not installed (Debian: man-db)" || status=$?
    exit "$status"
fi
found=$(MANPATH="$scratch/prefix/share/man" man -w a)
[ "$found" = "$scratch/prefix/share/man/man1/a.1" ] || { echo "FAILED  man -w a found '$found'"; exit 1; }
echo "ok      man finds the installed page"
