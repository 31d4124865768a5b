#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# a_test's own command line: what it prints and how it exits when it is asked
# for help or cannot run what it was given, and that it takes every option
# its usage names.
# Usage: a_test_cli.sh A_TEST
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"

runner=$1
make_scratch
touch "$scratch/not-executable"

# STATUS STREAM TEXT ARGUMENTS...: a_test with ARGUMENTS exits with STATUS
# and writes a line containing TEXT to STREAM (out or err).
answers() {
    local status=$1 stream=$2 text=$3 actual=0
    shift 3
    "$runner" "$@" >"$scratch/out" 2>"$scratch/err" </dev/null || actual=$?
    if [ "$actual" -eq "$status" ] && grep -Fq -- "$text" "$scratch/$stream"; then
        return 0
    fi
    printf '        status %d (want %d), std%s lacks "%s"; stdout:\n' "$actual" "$status" "$stream" "$text"
    head -n 5 "$scratch/out" | sed 's/^/        /'
    printf '        stderr:\n'
    head -n 5 "$scratch/err" | sed 's/^/        /'
    return 1
}

check "--help prints GoogleTest's help" answers 0 out "--gtest_filter=" --help
check "--help after the program prints the help" answers 0 out "--gtest_filter=" /bin/true --help
check "an unknown --gtest_ option prints the help" answers 0 out "--gtest_filter=" --gtest_no_such_option
check "--gtest_list_tests lists the cases" answers 0 out "Arguments" --gtest_list_tests
check "no program: usage" answers 2 err "usage: $runner" --gtest_brief=1

# Each --OPTION=VALUE that the usage names is taken as that option: given it
# and no program, a_test has still no program and prints its usage, where an
# option it did not know would be taken for the program. The example values
# are valid, so that only a missing option can fail; PROBE is not run while
# there is no program.
takes_option() {
    local option=${1%%=*} placeholder=${1#*=} value
    case $placeholder in
    PROBE) value=$runner ;;
    DIR) value=$scratch ;;
    N) value=12 ;;
    *)
        printf '        the usage names %s, a value this test has no example of\n' "$1"
        return 1
        ;;
    esac
    answers 2 err "usage: $runner " "$option=$value"
}
"$runner" --gtest_brief=1 >/dev/null 2>"$scratch/usage" </dev/null
options=()
while IFS= read -r option; do
    options+=("$option")
done < <(grep -oE -- '--[[:alnum:]-]+=[[:upper:]_]+' "$scratch/usage")
if [ ${#options[@]} -gt 0 ]; then
    for option in "${options[@]}"; do
        check "the usage's $option is an option" takes_option "$option"
    done
else
    fail "the usage names some --OPTION=VALUE (it read: $(head -n 1 "$scratch/usage"))"
fi
check "an option it does not name is taken for the program" answers 2 err "cannot run --no-such-option=1: No such file or directory" --no-such-option=1
check "a program that does not exist" answers 2 err "cannot run $scratch/none: No such file or directory" "$scratch/none"
check "a program that cannot be executed" answers 2 err "cannot run $scratch/not-executable: Permission denied" "$scratch/not-executable"
check "a wrapper not on PATH" answers 2 err "cannot run a-no-such-wrapper: not found on PATH" a-no-such-wrapper /bin/true
check "a program that runs but does not write what a writes" answers 2 err "cannot run /bin/true as the program under test: it exited with status 0 and wrote \"\"" /bin/true
check "a wrapper that fails to run the program" answers 2 err "cannot run false /bin/true as the program under test: it exited with status 1" false /bin/true
finish
