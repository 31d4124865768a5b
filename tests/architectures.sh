#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# An architecture is declared by its line in cmake/architectures.txt alone;
# HACKING.md's table, which says what differs on each, must have one row
# for each line and no other, in the same order, its CI column must say
# "runs" exactly where the line names an emulator, and "static" exactly
# where the line says static.
# Usage: architectures.sh SOURCE_DIR
set -uo pipefail
# shellcheck source=tests/lib.sh
. "$(dirname "$0")/lib.sh"

source=$1
# The rows of the table that follows the marker, up to its first non-row.
rows=$(awk '$0 == "<!-- ci: architectures -->" { found = 1; next }
    found && /^\|/ { table = 1; if ($0 ~ /^\| `/) print; next }
    found && (table || NF > 0) { exit }' "$source/HACKING.md")
[ -n "$rows" ] || framework_failure "no table after <!-- ci: architectures --> in HACKING.md"
lines=$(architectures "$source") || framework_failure "cmake/architectures.txt cannot be read"
[ -n "$lines" ] || framework_failure "cmake/architectures.txt names no architecture"

# shellcheck disable=SC2016 # the backquotes are Markdown's
table_arches=$(sed -n 's/^| `\([^`]*\)` |.*/\1/p' <<<"$rows")
file_arches=$(awk '{ print $1 }' <<<"$lines")
if [ "$table_arches" = "$file_arches" ]; then
    pass "HACKING.md's table has a row for each line of cmake/architectures.txt, in its order"
else
    fail "HACKING.md's table and cmake/architectures.txt name other architectures:"
    diff <(echo "$file_arches") <(echo "$table_arches") | sed 's/^/        /'
fi

declare -A ci_of
while IFS= read -r row; do
    # shellcheck disable=SC2016
    arch=$(sed -n 's/^| `\([^`]*\)` |.*/\1/p' <<<"$row")
    ci_of[$arch]=$(awk -F' *\\| *' '{ print $3 }' <<<"$row")
done <<<"$rows"
while read -r arch _ emulator static; do
    [ -n "${ci_of[$arch]+set}" ] || continue
    ci=${ci_of[$arch]}
    if [ "$emulator" = - ] && [[ $ci == runs* ]]; then
        fail "$arch: its line names no emulator, but its row says: $ci"
    elif [ "$emulator" != - ] && [[ $ci != runs* ]]; then
        fail "$arch: its line names $emulator, but its row says: $ci"
    else
        pass "$arch: the row's CI column agrees with its emulator, $emulator"
    fi
    if [ "$static" = static ] && [[ $ci != *static* ]]; then
        fail "$arch: its line says static, but its row says: $ci"
    elif [ "$static" != static ] && [[ $ci == *static* ]]; then
        fail "$arch: its line has no static build, but its row says: $ci"
    fi
done <<<"$lines"
finish
