#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# An architecture is declared by its toolchain file alone; HACKING.md's
# table, which says what differs on each, must have one row for each file
# and no other, its CI column must say "runs" exactly where the file names
# an emulator, and "static" exactly where the file sets A_CROSS_STATIC.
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
files=("$source"/cmake/toolchains/*.cmake)
[ -f "${files[0]}" ] || framework_failure "no toolchain file in $source/cmake/toolchains"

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
    if grep -qx 'set(A_CROSS_STATIC ON)' "$file"; then
        if [[ $ci == *static* ]]; then pass "$arch: its static build too"; else
            fail "$arch: its toolchain file sets A_CROSS_STATIC, but its row says: $ci"
        fi
    elif [[ $ci == *static* ]]; then
        fail "$arch: its toolchain file does not set A_CROSS_STATIC, but its row says: $ci"
    fi
    if grep -q '^set(CMAKE_CROSSCOMPILING_EMULATOR ' "$file"; then
        if [[ $ci == runs* ]]; then pass "$arch: runs under its emulator"; else
            fail "$arch: its toolchain file names an emulator, but its row says: $ci"
        fi
    elif [[ $ci != runs* ]]; then
        pass "$arch: names no emulator, and its row says: $ci"
    else
        fail "$arch: its toolchain file names no emulator, but its row says: $ci"
    fi
done <<<"$rows"

for file in "${files[@]}"; do
    arch=${file##*/}
    arch=${arch%.cmake}
    [ -n "${in_table[$arch]:-}" ] || fail "cmake/toolchains/$arch.cmake has no row in HACKING.md's table of architectures"
done
finish
