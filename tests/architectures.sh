#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# An architecture is declared by its toolchain file alone; HACKING.md's
# table, which says what differs on each, must have one row for each file
# and no other, and its CI column must say "runs" exactly where the file
# names an emulator.
# Usage: architectures.sh SOURCE_DIR
set -uo pipefail

source=$1
failed=0
fail() {
    printf 'FAILED  %s\n' "$1"
    failed=1
}

# The rows of the table that follows the marker, up to its first non-row.
rows=$(awk '$0 == "<!-- ci: architectures -->" { found = 1; next }
    found && /^\|/ { table = 1; if ($0 ~ /^\| `/) print; next }
    found && (table || NF > 0) { exit }' "$source/HACKING.md")
[ -n "$rows" ] || { echo "FAILED  no table after <!-- ci: architectures --> in HACKING.md"; exit 1; }

declare -A in_table
while IFS= read -r row; do
    # shellcheck disable=SC2016 # the backquotes are Markdown's
    arch=$(sed -n 's/^| `\([^`]*\)` |.*/\1/p' <<<"$row")
    ci=$(awk -F' *\\| *' '{ print $3 }' <<<"$row")
    in_table[$arch]=1
    file="$source/cmake/toolchains/$arch.cmake"
    if [ ! -f "$file" ]; then
        fail "HACKING.md has a row for $arch, but there is no cmake/toolchains/$arch.cmake"
        continue
    fi
    if grep -q '^set(CMAKE_CROSSCOMPILING_EMULATOR ' "$file"; then
        [[ $ci == runs* ]] || fail "$arch: its toolchain file names an emulator, but its row says: $ci"
    else
        [[ $ci != runs* ]] || fail "$arch: its toolchain file names no emulator, but its row says: $ci"
    fi
done <<<"$rows"

for file in "$source"/cmake/toolchains/*.cmake; do
    arch=${file##*/}
    arch=${arch%.cmake}
    [ -n "${in_table[$arch]:-}" ] || fail "cmake/toolchains/$arch.cmake has no row in HACKING.md's table of architectures"
done

[ "$failed" -eq 0 ] && printf 'ok      one row in HACKING.md for each of %s\n' "$(cd "$source/cmake/toolchains" && echo *.cmake)"
exit "$failed"
