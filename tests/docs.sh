#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# What the README and the manual page show of a's behaviour, checked against
# the program itself: every console example is run, a line starting "$ "
# being a command and the lines after it what it prints (standard output and
# standard error together), with the program as build/a and as a on PATH;
# the bytes they name are the bytes it writes; and the exit statuses the
# page lists are those it gives.
# A static build states the stack limit its program needs, which the
# README and the static binary's README must give as the build does.
# Usage: docs.sh SOURCE_DIR PROGRAM [STATIC_STACK_KIB]
# shellcheck disable=SC2317 # the checks are called through check (tests/lib.sh)
set -uo pipefail
# shellcheck source=tests/lib.sh
. "$(dirname "$0")/lib.sh"

source=$1
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
readme=$source/README.md
page=$source/doc/a.1
make_scratch
mkdir -p "$scratch/bin" "$scratch/work/build" "$scratch/examples"
ln -s "$program" "$scratch/bin/a"
ln -s "$program" "$scratch/work/build/a"

# The manual page's text as a reader sees it in an example.
unroff() {
    sed -e 's/\\f[BIPR]//g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' -e 's/\\-/-/g' -e 's/\\~/ /g' -e 's/\\&//g' \
        -e 's/\\e/\\/g'
}

# Splits the examples on standard input (one "=== example" line before
# each) into DIR/N.sh, the commands, and DIR/N.out, what they print.
split_examples() {
    awk -v dir="$1" '
        /^=== example$/ { n++; next }
        /^\$ / { print substr($0, 3) > (dir "/" n ".sh"); printf "" > (dir "/" n ".out"); next }
        n { print > (dir "/" n ".out") }'
}
awk '/^```console$/ { print "=== example"; inside = 1; next }
    inside && /^```$/ { inside = 0; next }
    inside' "$readme" | split_examples "$scratch/examples" || framework_failure "cannot read the README's examples"
mkdir "$scratch/examples/page"
sed -n '/^\.SH EXAMPLES$/,/^\.SH /p' "$page" |
    awk '/^\.EX$/ { print "=== example"; inside = 1; next }
        /^\.EE$/ { inside = 0; next }
        inside' | unroff | split_examples "$scratch/examples/page" ||
    framework_failure "cannot read the manual page's examples"

# Runs the commands of an example as a reader would, in a shell in a
# directory that holds build/a, with a on PATH.
runs_as_shown() {
    (cd "$scratch/work" && PATH="$scratch/bin:$PATH" bash -o pipefail "$1.sh" </dev/null >"$1.actual" 2>&1) || true
    compare "$1.out" "$1.actual"
}
# Each document must yield its examples: none found means the reading broke.
for where in README.md doc/a.1; do
    dir=$scratch/examples
    [ "$where" = README.md ] || dir=$dir/page
    examples=("$dir"/*.sh)
    [ -f "${examples[0]}" ] || framework_failure "no console example found in $where"
    for example in "${examples[@]}"; do
        check "$where: $(head -n 1 "$example")" runs_as_shown "${example%.sh}"
    done
done

"$program" </dev/null >"$scratch/value" 2>&1
od -An -tx1 "$scratch/value" | xargs >"$scratch/bytes"
# shellcheck disable=SC2016 # the backquotes are Markdown's
sed -n 's/.*the four bytes `\([0-9a-f ]*\)`.*/\1/p' "$readme" >"$scratch/readme-bytes"
sed -n 's/.*the four bytes \(0x[0-9a-f]* 0x[0-9a-f]* 0x[0-9a-f]* 0x[0-9a-f]*\).*/\1/p' "$page" |
    sed 's/0x//g' >"$scratch/page-bytes"
check "README.md names the bytes a writes" compare "$scratch/bytes" "$scratch/readme-bytes"
check "doc/a.1 names the bytes a writes" compare "$scratch/bytes" "$scratch/page-bytes"

# The statuses that EXIT STATUS lists, in order, against those a gives when
# it writes and when it cannot.
listed_statuses() {
    sed -n '/^\.SH "EXIT STATUS"$/,/^\.SH /p' "$page" | awk 'previous == ".TP" && $1 == ".B" { print $2 } { previous = $0 }'
}
given_statuses() {
    local status=0
    "$program" </dev/null >/dev/null 2>&1 || status=$?
    echo "$status"
    status=0
    "$program" </dev/null >/dev/full 2>/dev/null || status=$?
    echo "$status"
}
listed_statuses >"$scratch/listed"
given_statuses >"$scratch/given"
check "doc/a.1 lists the exit statuses a gives" compare "$scratch/given" "$scratch/listed"
if [ -n "${3:-}" ]; then
    # The figure may be broken across lines, as Markdown lets it be.
    states_the_stack() {
        tr -s ' \n' '  ' <"$source/$1" | grep -Fq "a stack limit of $2 KiB" ||
            { echo "        $1 gives no 'a stack limit of $2 KiB'"; return 1; }
    }
    for document in README.md doc/README-static.md; do
        check "$document states the static build's stack limit, $3 KiB" states_the_stack "$document" "$3"
    done
fi
finish
