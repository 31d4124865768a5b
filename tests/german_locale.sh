#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Compiles the German locale, de_DE.UTF-8, into DIR, where a_test's locale
# cases load it through LOCPATH (a_test --german-locale=DIR): the machine
# need not have it installed, and nothing goes outside the build.
# localedef takes seconds, so ctest runs this once for a whole run, as the
# fixture that those cases require. A program loads a compiled locale only
# in its own byte order, which is read from PROGRAM's ELF header: a cross
# build's locale is the target's, to be loaded under its emulator. Where
# localedef or the locale's sources are missing, DIR is left without the
# locale, and the cases that need it say so.
# Usage: german_locale.sh PROGRAM DIR
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"

[ $# -eq 2 ] || framework_failure "usage: german_locale.sh PROGRAM DIR"
program=$1
locale=$2/de_DE.UTF-8

# The ELF magic, then EI_DATA, the 6th byte: 1 little-endian, 2 big-endian.
read -r -a ident < <(od -An -v -tu1 -N6 "$program")
[ "${ident[*]:0:4}" = "127 69 76 70" ] || framework_failure "$program is not an ELF program"
case ${ident[5]:-} in
1) order=--little-endian ;;
2) order=--big-endian ;;
*) framework_failure "$program's ELF header gives no byte order it knows (EI_DATA ${ident[5]:-missing})" ;;
esac

# An earlier run's locale goes first, so that DIR holds this one or none.
if ! rm -rf "$locale" || ! mkdir -p "$2"; then
    framework_failure "cannot make $2 afresh"
fi
# command -v names a file that is not executable where it finds no other.
localedef=$(command -v localedef) || localedef=
[ -x "$localedef" ] || lacking "localedef is not on PATH (Debian: libc-bin)"
make_scratch
# In the C locale, whose messages the lines below are read by.
status=0
LC_ALL=C "$localedef" "$order" -i de_DE -f UTF-8 "$locale" >"$scratch/said" 2>&1 || status=$?
# localedef exits 1 for mere warnings; what counts is the locale it wrote.
if [ -e "$locale/LC_NUMERIC" ]; then
    pass "compiled $locale, $order"
    finish
fi
rm -rf "$locale"
missing=$(grep -m 1 -E "locale definition file|character map file" "$scratch/said")
[ -z "$missing" ] || lacking "the German locale's sources (Debian: locales): localedef -i de_DE -f UTF-8 said: $missing"
printf '        localedef said:\n'
sed 's/^/        /' "$scratch/said"
fail "localedef $order -i de_DE -f UTF-8 $locale exited with status $status and wrote no locale"
finish
