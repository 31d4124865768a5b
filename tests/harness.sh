#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# The harness's own test: every shell test and CI script trusts lib/check.sh
# to report a failure, so each of its pieces is run here on what it must
# catch, in a shell of its own, and judged without it: by the status and the
# exact output, compared with cmp. A compare that always succeeded, or a
# check that passed whatever the status, would pass every other test.
# Usage: harness.sh [HARNESS]
#   HARNESS is the file to source, lib/check.sh unless given: the known-bad
#   harness (tests/known-bad/lax_harness.sh) must fail here.
# shellcheck disable=SC2016 # each case's script is the inner shell's
set -uo pipefail

lib=${1:-$(dirname "$0")/../lib/check.sh}
[ -r "$lib" ] || { printf 'FAILED  could not set the test up: cannot read %s\n' "$lib"; exit 99; }
lib=$(cd "$(dirname "$lib")" && pwd)/${lib##*/}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/a-harness.XXXXXX") || exit 99
trap 'rm -rf "$scratch"' EXIT
failures=0
cases=0

# NAME STATUS EXPECTED SCRIPT: SCRIPT, run by bash after sourcing the
# harness with CI unset, exits with STATUS and writes EXPECTED (standard
# output and error together), byte for byte. Seconds are left out of the
# verdict lines, since a case may take one.
expect() {
    local name=$1 status=$2 expected=$3 script=$4 actual=0
    cases=$((cases + 1))
    printf '%s' "$expected" >"$scratch/expected"
    (cd "$scratch" && env -u CI bash -c ". '$lib'; $script" >"$scratch/actual" 2>&1) || actual=$?
    sed -i 's/ ([0-9]* s)$//' "$scratch/actual"
    if [ "$actual" -eq "$status" ] && cmp -s "$scratch/expected" "$scratch/actual"; then
        printf 'ok      %s\n' "$name"
        return
    fi
    failures=$((failures + 1))
    printf 'FAILED  %s: status %d (want %d); output:\n' "$name" "$actual" "$status"
    sed 's/^/        /' "$scratch/actual"
    printf '        want:\n'
    sed 's/^/        /' "$scratch/expected"
}

printf 'x' >"$scratch/x"
printf 'x\n' >"$scratch/x-newline"
printf 'y' >"$scratch/y"

expect "check passes a command that succeeds" 0 'ok      fine
1 passed, 0 failed, 0 skipped
' 'check fine true; finish'
expect "check fails a command that fails, and finish with it" 1 'FAILED  broken
failed: broken
0 passed, 1 failed, 0 skipped
' 'check broken false; finish'
expect "check reports each command's verdict, a failure first" 0 'FAILED  broken
ok      fine
' 'check broken false; check fine true'
expect "check keeps errexit in force: a failure before a success fails" 1 'FAILED  early
failed: early
0 passed, 1 failed, 0 skipped
' 'early() { false; true; }; check early early; finish'
expect "check counts status 77 as a skip outside CI" 77 'SKIPPED later: the command skipped it (status 77)
0 passed, 0 failed, 1 skipped
' 'check later bash -c "exit 77"; finish'
expect "check fails status 77 where CI=true" 1 'FAILED  later (skipped, which CI=true does not allow)
failed: later (skipped, which CI=true does not allow)
0 passed, 1 failed, 0 skipped
' 'CI=true check later bash -c "exit 77"; finish'
expect "check_logged hides a passing command's output" 0 'ok      quiet
1 passed, 0 failed, 0 skipped
' 'check_logged quiet echo noise; finish'
expect "check_logged shows a failing command's output" 1 'FAILED  loud
        the end of its output:
        why it failed
failed: loud
0 passed, 1 failed, 0 skipped
' 'check_logged loud bash -c "echo why it failed; exit 1"; finish'
expect "phases stop at the first that fails" 1 'ok      one
FAILED  two
        the end of its output:
failed: two
1 passed, 1 failed, 0 skipped
' 'p() { [ "$1" != two ]; }; phases "p one:one" "p two:two" "p three:three"; finish'
expect "compare accepts the same bytes" 0 '' "compare x x"
expect "compare rejects a trailing newline" 1 "        x and x-newline differ:
        --- expected
        +++ actual
        @@ -1 +1 @@
        -   x
        +   x  \\n
" "compare x x-newline"
expect "compare rejects another byte" 1 "        x and y differ:
        --- expected
        +++ actual
        @@ -1 +1 @@
        -   x
        +   y
" "compare x y"
expect "lacking skips outside CI" 77 'SKIPPED: a tool
' 'lacking "a tool"; echo not reached'
expect "lacking fails where CI=true" 1 'FAILED rather than skipped, because CI=true: a tool
' 'CI=true lacking "a tool"; echo not reached'
expect "finish fails when no check ran" 1 '0 passed, 0 failed, 0 skipped
FAILED  no check ran
' 'finish'
expect "finish fails on one failure among passes" 1 'ok      fine
FAILED  broken
ok      fine too
failed: broken
2 passed, 1 failed, 0 skipped
' 'check fine true; check broken false; check "fine too" true; finish'
expect "finish fails on a failure that fail reported" 1 'ok      fine
FAILED  broken
failed: broken
1 passed, 1 failed, 0 skipped
' 'pass fine; fail broken; finish'
expect "finish skips when every check skipped" 77 'SKIPPED here: not here
0 passed, 0 failed, 1 skipped
' 'skipped here "not here"; finish'
expect "skipped counts a skip by design, and finish accepts it beside a pass" 0 'SKIPPED here: by design
ok      fine
1 passed, 0 failed, 1 skipped
' 'skipped here "by design"; check fine true; finish'
expect "skip_by_design skips where CI=true too" 77 'SKIPPED: no such kernel, by design
' 'CI=true skip_by_design "no such kernel"; echo not reached'
expect "make_scratch's directory is gone at exit, after what at_exit runs" 0 'there
gone
' '(make_scratch; echo "$scratch" >where; there() { [ -d "$scratch" ] && echo there; }; at_exit there)
    [ -e "$(cat where)" ] || echo gone'
expect "framework_failure exits 99" 99 'FAILED  could not set the test up: no fixture
' 'framework_failure "no fixture"; echo not reached'

printf '%d cases, %d failed\n' "$cases" "$failures"
[ "$failures" -eq 0 ] && [ "$cases" -gt 0 ]
