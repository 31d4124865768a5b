#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Installs the build into a scratch prefix, directly and staged through
# DESTDIR, checks what lands where, and runs the installed program: the whole
# black-box suite where there is one, or else once, checking its output.
# BINDIR and MANDIR are the build's CMAKE_INSTALL_BINDIR and
# CMAKE_INSTALL_MANDIR, which a packager may set: the files must land there.
# Usage: install.sh CMAKE BUILD_DIR SOURCE_DIR BINDIR MANDIR suite A_TEST [ARGUMENTS...]
#        install.sh CMAKE BUILD_DIR SOURCE_DIR BINDIR MANDIR run [EMULATOR...]
# The installed program's path is appended to the suite's or the emulator's
# command line.
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
# shellcheck source=lib/tree.sh
. "$(dirname "$0")/../lib/tree.sh"

cmake=$1
build=$2
source=$3
bindir=$4
mandir=$5
mode=$6
shift 6
case $mode in
suite | run) ;;
*) framework_failure "unknown mode $mode" ;;
esac
if [ -z "$bindir" ] || [ -z "$mandir" ]; then framework_failure "no BINDIR or MANDIR given"; fi
# An absolute directory is not under the prefix: installing there would
# write into the live system.
for dir in "$bindir" "$mandir"; do
    [[ $dir != /* ]] || skip_by_design "$dir is absolute, so installing there would write outside the scratch prefix"
done
make_scratch
prefix=$scratch/prefix
stage=$scratch/stage

holds_both() {
    [ -x "$1/$bindir/a" ] || { echo "        no executable $1/$bindir/a"; return 1; }
    cmp "$source/doc/a.1" "$1/$mandir/man1/a.1"
}
# --component a leaves install_manifest.txt, a real install's record, alone.
installs_to_prefix() {
    "$cmake" --install "$build" --prefix "$prefix" --component a
    holds_both "$prefix"
}
installs_staged() {
    DESTDIR=$stage "$cmake" --install "$build" --prefix /usr --component a
    holds_both "$stage/usr"
}
suite_passes() {
    "$@" "$prefix/$bindir/a"
}
writes_the_value() {
    local status=0
    "$@" "$prefix/$bindir/a" >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
    [ "$status" -eq 0 ] || { echo "        exited with status $status"; return 1; }
    write_a_output "$scratch/expected"
    compare "$scratch/expected" "$scratch/out"
    compare /dev/null "$scratch/err"
}

check "installs $bindir/a and $mandir/man1/a.1 under a prefix" installs_to_prefix
check "installs usr/$bindir/a and usr/$mandir/man1/a.1 staged with DESTDIR" installs_staged
if [ "$mode" = suite ]; then
    check "the black-box suite passes against the installed a" suite_passes "$@"
else
    check "the installed a writes $a_output, and nothing else" writes_the_value "$@"
fi

# Last, so that a missing man skips only this check, and never hides a
# failure above.
if ! command -v man >/dev/null; then
    [ "$failed" -eq 0 ] || finish
    lacking "man -w a: man is not installed (Debian: man-db)"
fi
man_finds_the_page() {
    local found
    found=$(MANPATH="$prefix/$mandir" man -w a)
    [ "$found" = "$prefix/$mandir/man1/a.1" ] || { echo "        man -w a found '$found'"; return 1; }
}
check "man finds the installed page" man_finds_the_page
finish
