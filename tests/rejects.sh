#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# A check proves something only if it can fail. This runs a check on a
# known-bad fixture, one built or written to hold the faults it exists to
# catch, and passes only if the check fails, and says so for each of them:
# a line of its output that begins with the word that reports a failure,
# then the name of the check, which begins with the text given.
# Usage: rejects.sh [--word WORD] --expect FILE -- COMMAND...
#   FILE, kept beside the fixture, names the checks that must fail, one a
#   line (# begins a comment), so that a check is named in the language it
#   is written in. WORD is FAILED, the harness's (lib/check.sh), unless
#   given: GoogleTest reports with "[  FAILED  ]".
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"

word=FAILED
expected=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case $1 in
    --word) word=$2; shift 2 ;;
    --expect)
        [ -r "$2" ] || framework_failure "cannot read $2"
        while IFS= read -r line; do
            case $line in '' | '#'*) continue ;; esac
            expected+=("$line")
        done <"$2"
        shift 2
        ;;
    *) framework_failure "unknown option $1" ;;
    esac
done
if [ "${1:-}" != -- ] || [ $# -lt 2 ]; then framework_failure "no command after --"; fi
shift
[ ${#expected[@]} -gt 0 ] || framework_failure "no check named to fail: a rejection of nothing in particular proves nothing"
make_scratch

status=0
"$@" >"$scratch/out" 2>&1 </dev/null || status=$?
exits_with_a_failure() {
    # 77 is a skip and 99 a check that could not set itself up: neither
    # rejected anything.
    case $status in
    0 | 77 | 99)
        echo "        it exited with status $status; its output:"
        sed 's/^/        /' "$scratch/out"
        return 1
        ;;
    esac
}
# TEXT begins the name on a line that begins with WORD.
reports() {
    local line name
    while IFS= read -r line; do
        [[ $line == "$word"* ]] || continue
        name=${line#"$word"}
        name=${name#"${name%%[! ]*}"}
        [[ $name == "$1"* ]] && return 0
    done <"$scratch/out"
    echo "        no line of $word '$1...'; the failures it reported:"
    grep -F -- "$word" "$scratch/out" | sed 's/^/        /'
    return 1
}
check "the check fails on its known-bad fixture (status $status)" exits_with_a_failure
for text in "${expected[@]}"; do
    check "it reports: $text" reports "$text"
done
finish
