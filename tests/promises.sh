#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# a(1) promises that a reads nothing, whatever it is given, and that its
# text is formatted when it runs. This reads a built binary for what would
# break either: anything that reads input, the environment or the locale,
# or changes the rounding, imported or linked in; or the text itself stored
# in place of its format.
# Usage: promises.sh [--shipped] BINARY
#   --shipped  the binary comes stripped, as a release ships it: it has no
#              symbols to read, and only what its bytes hold is checked.
#              Without it, a binary with no symbol table cannot be checked.
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
# shellcheck source=lib/tree.sh
. "$(dirname "$0")/../lib/tree.sh"

shipped=false
if [ "${1:-}" = --shipped ]; then
    shipped=true
    shift
fi
[ $# -eq 1 ] || framework_failure "usage: promises.sh [--shipped] BINARY"
binary=$1
[ -r "$binary" ] || framework_failure "cannot read $binary"

# readelf's words are matched below, so they must be its own.
unset LANGUAGE
export LC_ALL=C

make_scratch
if ! $shipped; then
    readelf -SW "$binary" >"$scratch/sections" 2>"$scratch/err" || framework_failure "readelf -SW: $(<"$scratch/err")"
    grep -q ' \.symtab ' "$scratch/sections" || framework_failure "$binary has no symbol table: stripped, give --shipped"
    readelf -sW "$binary" >"$scratch/symbols" 2>"$scratch/err" || framework_failure "readelf -sW: $(<"$scratch/err")"
    # readelf -s's rows as "BIND TYPE NDX NAME", whatever columns a machine
    # adds after the visibility (PowerPC64's [<localentry>: 8], say).
    awk '$1 ~ /^[0-9]+:$/ {
        i = 7
        if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
        if (i + 1 > NF) next
        name = $(i + 1); sub(/@.*/, "", name)
        print $5, $4, $i, name
    }' "$scratch/symbols" >"$scratch/rows"
    [ -s "$scratch/rows" ] || framework_failure "readelf -sW $binary listed no symbol"
fi

# Nothing that reads input, the environment or the locale, or that changes
# the rounding, is in the binary: not imported, not linked in.
reads_nothing() {
    local found
    found=$(awk '$2 == "FUNC" || $3 == "UND" { print $4 }' "$scratch/rows" |
        sort -u | awk '/^((secure_)?getenv|setlocale|newlocale|uselocale|(__)?read(_chk)?|getc(har)?|(_IO_)?f?getc|fgets(_unlocked)?|__fgets_chk|fread(_unlocked)?|__fread_chk|getline|getdelim|.*scanf|fesetround)$/')
    [ -z "$found" ] || { echo "        $(tr '\n' ' ' <<<"$found")"; return 1; }
}
# The format is stored, the result is not.
formats_at_run_time() {
    grep -aFq '%.2f' "$binary" || { echo "        no %.2f in the binary"; return 1; }
    ! grep -aFq "$a_output" "$binary" || { echo "        the binary holds the text $a_output"; return 1; }
}

if $shipped; then
    skipped "reads nothing" "a stripped binary has no symbols to read"
else
    check "reads nothing: no getenv, setlocale, read, scanf, fesetround or their kin in the binary" reads_nothing
fi
check "formats at run time: the binary holds %.2f, and no $a_output" formats_at_run_time
finish
