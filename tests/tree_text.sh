#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# What runs outside ctest, CI, the release's tools and bench/startup, learns
# what a writes from lib/tree.sh, which reads it from cmake/facts.cmake: this holds that
# reading to the values CMake itself gives, and requires it to stop a script
# where it finds no such line, rather than let it check against nothing.
# Usage: tree_text.sh OUTPUT DIAGNOSTIC_PREFIX, as cmake/facts.cmake sets them
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"

[ $# -eq 2 ] || framework_failure "usage: tree_text.sh OUTPUT DIAGNOSTIC_PREFIX"
lib=$(cd "$(dirname "$0")/../lib" && pwd)
make_scratch
printf '%s' "$1" >"$scratch/output"
printf '%s%s\n' "$2" "No space left on device" >"$scratch/diagnostic"

# TREE: writes, with nothing in the environment, what TREE says a writes
# and its diagnostic for ENOSPC, beside the expected files.
# shellcheck disable=SC2016 # the inner shell's arguments
read_outside_ctest() {
    env -u A_OUTPUT -u A_DIAGNOSTIC_PREFIX bash -c '. "$1" && write_a_output "$2/read-output" &&
        write_a_diagnostic "$2/read-diagnostic" "No space left on device"' bash "$1" "$scratch"
}
reads_the_output() {
    read_outside_ctest "$lib/tree.sh"
    compare "$scratch/output" "$scratch/read-output"
}
reads_the_prefix() {
    read_outside_ctest "$lib/tree.sh"
    compare "$scratch/diagnostic" "$scratch/read-diagnostic"
}
# A copy of lib/tree.sh, and of the harness it reports through, beside a
# cmake/facts.cmake that lacks the line.
stops_without_it() {
    local status=0
    mkdir -p "$scratch/lacking/lib" "$scratch/lacking/cmake"
    cp "$lib/tree.sh" "$lib/check.sh" "$scratch/lacking/lib/"
    grep -v '^set(a_output ' "$lib/../cmake/facts.cmake" >"$scratch/lacking/cmake/facts.cmake"
    read_outside_ctest "$scratch/lacking/lib/tree.sh" >"$scratch/lacking/out" 2>&1 || status=$?
    [ "$status" -eq 99 ] || { echo "        it went on (status $status):"; sed 's/^/        /' "$scratch/lacking/out"; return 1; }
}
check "lib/tree.sh reads the output that cmake/facts.cmake states" reads_the_output
check "lib/tree.sh reads the diagnostic's fixed part" reads_the_prefix
check "lib/tree.sh stops a script where cmake/facts.cmake states no output" stops_without_it
finish
