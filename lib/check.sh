# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# The harness that every shell test and every CI script reports through, as
# coreutils' tests share init.sh: one way to run a check, one form for each
# verdict and one closing line. Sourcing it only defines; a script then
# reports through it alone:
#
#   check NAME COMMAND...   runs COMMAND with errexit in force, its output
#                           shown, and prints "ok      NAME", "FAILED  NAME"
#                           or "SKIPPED NAME", with its seconds where it took
#                           any. Status 77 means skipped, except where
#                           CI=true, as CI sets it, where nothing may be
#                           skipped for lack of something and 77 fails. Call
#                           it as a command of its own, never in an if or an
#                           && list, where bash would ignore errexit inside.
#   check_logged NAME COMMAND...
#                           the same with the output kept in a log, and its
#                           last lines shown only if it fails. Both leave
#                           the command's status in last_status.
#   phases FUNCTION:NAME... runs each as check_logged does, in order, and
#                           stops at the first that does not pass, since each
#                           needs the one before; FUNCTION may carry words.
#   pass NAME, fail NAME, skipped NAME WHY
#                           the same lines, for a verdict reached otherwise;
#                           skipped is a skip by design, which CI accepts.
#   compare EXPECTED ACTUAL the two files are the same bytes, or a diff.
#   lacking WHAT            the script lacks something it needs: it is
#                           skipped with status 77, except where CI=true,
#                           where it fails instead, so that a green CI run
#                           never hides a check that did not run.
#   skip_by_design WHAT     skipped with status 77 in CI too: nothing could
#                           be installed to make it run (a binary that this
#                           kernel cannot start, say).
#   framework_failure WHAT  the script could not even set itself up: 99.
#   finish                  the closing line, "N passed, N failed, N
#                           skipped", after the names of those that failed;
#                           then the status: 1 if a check failed or none ran
#                           at all, 77 if every one was skipped, else 0.
#   make_scratch            sets scratch to a new directory, removed at exit.
#   at_exit FUNCTION        runs FUNCTION at exit, before those directories
#                           go: the harness holds the one EXIT trap.
#
# It holds nothing else: what the checks read from the source tree is
# lib/tree.sh's. It runs nothing of .ci/ or release/, whose scripts
# source it.
# shellcheck shell=bash

passed=0
failed=0
skips=0
failed_names=()

# A verdict line: the word padded to eight columns, the name, and the
# seconds since START where any passed.
verdict() {
    local seconds=$((SECONDS - ${3:-$SECONDS}))
    if [ "$seconds" -gt 0 ]; then
        printf '%-8s%s (%d s)\n' "$1" "$2" "$seconds"
    else
        printf '%-8s%s\n' "$1" "$2"
    fi
}
pass() {
    verdict ok "$1" "${2:-}"
    passed=$((passed + 1))
}
fail() {
    verdict FAILED "$1" "${2:-}"
    failed=$((failed + 1))
    failed_names+=("$1")
}
skipped() {
    printf 'SKIPPED %s: %s\n' "$1" "$2"
    skips=$((skips + 1))
}

# STATUS NAME START: the verdict for a command that ended with STATUS.
judge() {
    if [ "$1" -eq 0 ]; then
        pass "$2" "$3"
    elif [ "$1" -eq 77 ] && [ "${CI:-}" = true ]; then
        fail "$2 (skipped, which CI=true does not allow)" "$3"
    elif [ "$1" -eq 77 ]; then
        skipped "$2" "the command skipped it (status 77)"
    else
        fail "$2" "$3"
    fi
}

# Runs COMMAND... with errexit in force and sets last_status to how it
# ended. Not on the left of || or &&, nor in an if: there bash ignores
# errexit in the subshell too, whatever it sets.
run_errexit() {
    local -
    set +e
    (
        set -e
        "$@"
    )
    last_status=$?
}

check() {
    local name=$1 start=$SECONDS
    shift
    run_errexit "$@"
    judge "$last_status" "$name" "$start"
}

check_logged() {
    local name=$1 start=$SECONDS status log
    shift
    harness_scratch
    log=$(mktemp "$harness_logs/log.XXXXXX") || framework_failure "mktemp"
    run_errexit "$@" >"$log" 2>&1
    status=$last_status
    judge "$status" "$name" "$start"
    if [ "$status" -ne 0 ]; then
        printf '        the end of its output:\n'
        tail -n 40 "$log" | sed 's/^/        /'
    fi
    last_status=$status
}

phases() {
    local phase words
    for phase in "$@"; do
        read -ra words <<<"${phase%%:*}"
        check_logged "${phase#*:}" "${words[@]}"
        [ "$last_status" -eq 0 ] || return 0
    done
}

compare() {
    if cmp -s "$1" "$2"; then
        return 0
    fi
    printf '        %s and %s differ:\n' "$1" "$2"
    diff -u --label expected --label actual <(od -An -c "$1") <(od -An -c "$2") | sed 's/^/        /'
    return 1
}

lacking() {
    if [ "${CI:-}" = true ]; then
        printf 'FAILED rather than skipped, because CI=true: %s\n' "$1"
        exit 1
    fi
    printf 'SKIPPED: %s\n' "$1"
    exit 77
}

skip_by_design() {
    printf 'SKIPPED: %s, by design\n' "$1"
    exit 77
}

framework_failure() {
    printf 'FAILED  could not set the test up: %s\n' "$1"
    exit 99
}

finish() {
    if [ "$failed" -gt 0 ]; then
        printf 'failed: %s\n' "$(printf '%s; ' "${failed_names[@]}" | sed 's/; $//')"
    fi
    printf '%d passed, %d failed, %d skipped\n' "$passed" "$failed" "$skips"
    if [ "$failed" -gt 0 ]; then
        exit 1
    fi
    if [ $((passed + skips)) -eq 0 ]; then
        printf 'FAILED  no check ran\n'
        exit 1
    fi
    if [ "$passed" -eq 0 ]; then
        exit 77
    fi
    exit 0
}

# At exit, the commands at_exit was given, the last first, then the
# directories made here are removed, whatever a test made read-only in them.
# The one EXIT trap is the harness's, so that no script's replaces another's.
harness_dirs=()
harness_at_exit=()
harness_cleanup() {
    local command dir
    for command in "${harness_at_exit[@]}"; do
        "$command"
    done
    for dir in "${harness_dirs[@]}"; do
        chmod -R u+w "$dir" 2>/dev/null
        rm -rf "$dir"
    done
}
at_exit() {
    harness_at_exit=("$1" "${harness_at_exit[@]}")
    trap harness_cleanup EXIT
}
harness_scratch() {
    [ -z "${harness_logs:-}" ] || return 0
    harness_logs=$(mktemp -d "${TMPDIR:-/tmp}/a-logs.XXXXXX") || framework_failure "mktemp -d"
    harness_dirs+=("$harness_logs")
    trap harness_cleanup EXIT
}
make_scratch() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/a-test.XXXXXX") || framework_failure "mktemp -d"
    harness_dirs+=("$scratch")
    trap harness_cleanup EXIT
}
