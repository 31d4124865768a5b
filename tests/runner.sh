#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# a_test's own command line: what it prints and how it exits when it is asked
# for help or cannot run what it was given.
# Usage: runner.sh A_TEST
set -uo pipefail

runner=$1
passed=0
failed=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/not-executable"

# NAME STATUS STREAM TEXT ARGUMENTS...: a_test with ARGUMENTS exits with
# STATUS and writes a line containing TEXT to STREAM (out or err).
expect() {
    local name=$1 status=$2 stream=$3 text=$4 actual=0
    shift 4
    "$runner" "$@" >"$scratch/out" 2>"$scratch/err" || actual=$?
    if [ "$actual" -eq "$status" ] && grep -Fq -- "$text" "$scratch/$stream"; then
        printf 'ok      %s\n' "$name"
        passed=$((passed + 1))
    else
        printf 'FAILED  %s: status %d (want %d), std%s lacks "%s"; stdout:\n' "$name" "$actual" "$status" "$stream" "$text"
        head -n 5 "$scratch/out" | sed 's/^/        /'
        printf '        stderr:\n'
        head -n 5 "$scratch/err" | sed 's/^/        /'
        failed=$((failed + 1))
    fi
}

expect "--help prints GoogleTest's help" 0 out "--gtest_filter=" --help
expect "--help after the program prints the help" 0 out "--gtest_filter=" /bin/true --help
expect "an unknown --gtest_ option prints the help" 0 out "--gtest_filter=" --gtest_no_such_option
expect "--gtest_list_tests lists the cases" 0 out "Arguments" --gtest_list_tests
expect "no program: usage" 2 err "usage: $runner" --gtest_brief=1
expect "a program that does not exist" 2 err "cannot run $scratch/none: No such file or directory" "$scratch/none"
expect "a program that cannot be executed" 2 err "cannot run $scratch/not-executable: Permission denied" "$scratch/not-executable"
expect "a wrapper not on PATH" 2 err "cannot run a-no-such-wrapper: not found on PATH" a-no-such-wrapper /bin/true

printf '%d passed, %d failed\n' "$passed" "$failed"
[ "$failed" -eq 0 ]
