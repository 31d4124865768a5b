#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# An architecture is declared by its line in cmake/architectures.txt alone;
# HACKING.md's table, which says what differs on each, must have one row
# for each line and no other, in the same order, its CI column must say
# "runs" exactly where the line names an emulator, and "static" exactly
# where the line says static, and the code spans of its last column must be
# the words of the line's last field, its hardening, in order. The README's table of the machines a release
# ships a static binary for names each line's machine, and no other.
# Usage: architectures.sh SOURCE_DIR
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
# shellcheck source=lib/tree.sh
. "$(dirname "$0")/../lib/tree.sh"

source=$1
markdown=$(dirname "$0")/../lib/markdown
"$markdown" ready || { [ $? -ne 77 ] || lacking "lib/markdown needs python3-markdown-it (Debian: python3-markdown-it)"
    framework_failure "lib/markdown cannot run"; }
# The rows of each table, a cell a field: the first a code span.
rows=$("$markdown" table "$source/HACKING.md" architectures) || framework_failure "HACKING.md's table cannot be read"
lines=$(architectures "$source") || framework_failure "cmake/architectures.txt cannot be read"
[ -n "$lines" ] || framework_failure "cmake/architectures.txt names no architecture"

# shellcheck disable=SC2016 # the backquotes are Markdown's
table_arches=$(sed -n 's/^`\([^`]*\)`\t.*/\1/p' <<<"$rows")
file_arches=$(awk '{ print $1 }' <<<"$lines")
if [ "$table_arches" = "$file_arches" ]; then
    pass "HACKING.md's table has a row for each line of cmake/architectures.txt, in its order"
else
    fail "HACKING.md's table and cmake/architectures.txt name other architectures:"
    diff <(echo "$file_arches") <(echo "$table_arches") | sed 's/^/        /'
fi

declare -A ci_of hardening_of
while IFS=$'\t' read -r arch ci differs; do
    arch=${arch//\`/}
    ci_of[$arch]=$ci
    # shellcheck disable=SC2016 # the backquotes are Markdown's
    hardening_of[$arch]=$(grep -o '`[^`]*`' <<<"$differs" | tr -d '`' | paste -sd ,)
done <<<"$rows"
while read -r arch _ emulator static _ hardening; do
    [ -n "${ci_of[$arch]+set}" ] || continue
    said=${hardening_of[$arch]:--}
    if [ "$said" = "$hardening" ]; then
        pass "$arch: the row's code spans are the line's hardening, $hardening"
    else
        fail "$arch: its line's hardening is $hardening, but its row's code spans say $said"
    fi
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
# The machines of the README's table: the code span that begins each
# row's second column.
# shellcheck disable=SC2016 # the backquotes are Markdown's
readme_machines=$("$markdown" table "$source/README.md" release-machines | cut -f 2 | sed -n 's/^`\([^`]*\)`.*/\1/p' | sort)
[ -n "$readme_machines" ] || framework_failure "no table after <!-- ci: release-machines --> in README.md"
static_machines=$(awk '$4 == "static" { print $2 }' <<<"$lines" | sort)
if [ "$readme_machines" = "$static_machines" ]; then
    pass "the README's table of release binaries names each static build's machine"
else
    fail "the README's table of release binaries and cmake/architectures.txt name other machines:"
    diff <(echo "$static_machines") <(echo "$readme_machines") | sed 's/^/        /'
fi
finish
