# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# What every shell test shares, as coreutils' tests share init.sh. Sourcing
# it only defines; a test then reports through it alone:
#
#   check NAME COMMAND...   runs COMMAND with errexit in force and prints
#                           "ok      NAME" or "FAILED  NAME". Call it as a
#                           command of its own, never in an if or an &&
#                           list, where bash would ignore errexit inside.
#   pass NAME, fail NAME    the same lines, for a verdict reached otherwise.
#   compare EXPECTED ACTUAL the two files are the same bytes, or a diff.
#   lacking WHAT            the test lacks something it needs: it is skipped
#                           with status 77, except where CI=true, as CI sets
#                           it, where it fails instead, so that a green CI
#                           run never hides a check that did not run.
#   skip_by_design WHAT     skipped with status 77 in CI too: nothing could
#                           be installed to make it run (a binary that this
#                           kernel cannot start, say).
#   framework_failure WHAT  the test could not even set itself up: status 99.
#   finish                  the summary line, then the status: 1 if a check
#                           failed or if none ran at all, else 0.
#   make_scratch            sets scratch to a new directory, removed at exit.
#
# It also holds what tests and CI both read from the source tree: the
# command blocks of the documents, the packages their install lines name,
# and a copy of the tree without the build output. .ci/lib.sh sources it
# for those.
# shellcheck shell=bash

passed=0
failed=0

# What a writes, byte for byte, and the fixed part of the line it writes to
# standard error when it cannot: the C library's reason and a newline follow.
# Every shell check of either compares against a file made here.
a_output=0.12
a_diagnostic_prefix='a: write error: '
write_a_output() { printf '%s' "$a_output" >"$1"; }
# FILE REASON: the whole diagnostic for REASON.
write_a_diagnostic() { printf '%s%s\n' "$a_diagnostic_prefix" "$2" >"$1"; }

pass() {
    printf 'ok      %s\n' "$1"
    passed=$((passed + 1))
}

fail() {
    printf 'FAILED  %s\n' "$1"
    failed=$((failed + 1))
}

check() {
    local - name=$1 status
    shift
    set +e
    (
        set -e
        "$@"
    )
    status=$?
    if [ "$status" -eq 0 ]; then pass "$name"; else fail "$name"; fi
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
    printf '%d passed, %d failed\n' "$passed" "$failed"
    if [ "$failed" -gt 0 ]; then
        exit 1
    fi
    if [ "$passed" -eq 0 ]; then
        printf 'FAILED  no check ran\n'
        exit 1
    fi
    exit 0
}

make_scratch() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/a-test.XXXXXX") || framework_failure "mktemp -d"
    # shellcheck disable=SC2064 # the path is fixed now, on purpose
    trap "rm -rf '$scratch'" EXIT
}

# The fenced block that follows "<!-- ci: NAME -->" in FILE: what a reader is
# told to run is what is tested.
doc_block() {
    local text
    text=$(awk -v marker="<!-- ci: $2 -->" '
        $0 == marker { found = 1; next }
        found && /^```/ { if (inside) exit; inside = 1; next }
        inside { print }' "$1") || return 1
    [ -n "$text" ] || { echo "${0##*/}: no block '$2' in $1" >&2; return 1; }
    printf '%s\n' "$text"
}

# The packages that the "apt-get install" of that block names, one line.
doc_block_packages() {
    local text list
    text=$(doc_block "$1" "$2") || return 1
    # Options such as -y are words of apt's, not packages.
    list=$(sed -n 's/.*apt-get install \([^&;|]*\).*/\1/p' <<<"$text" | tr -s ' ' '\n' | grep -Ev '^(-|$)' | paste -sd ' ')
    [ -n "$list" ] || { echo "${0##*/}: block '$2' in $1 installs nothing" >&2; return 1; }
    printf '%s\n' "$list"
}

# The lines of cmake/architectures.txt under the directory given, as
# "ARCH EMULATOR STATIC", or a failure where one is not of that form.
architectures() {
    awk '/^#/ || !NF { next }
        NF != 3 || $3 !~ /^(static|-)$/ { printf "%s: line %d: not ARCH EMULATOR static|-: %s\n", FILENAME, FNR, $0 > "/dev/stderr"; bad = 1 }
        { print $1, $2, $3 }
        END { exit bad }' "$1/cmake/architectures.txt"
}

# ARCH: its GNU triplet, which Debian knows (dpkg-dev).
triplet() {
    local found
    found=$(dpkg-architecture -a"$1" -qDEB_HOST_GNU_TYPE 2>/dev/null) || found=
    [ -n "$found" ] || { echo "${0##*/}: dpkg-architecture knows no architecture $1" >&2; return 1; }
    echo "$found"
}

# What the cross builds of the architectures named need, one line: qemu,
# each cross compiler (its package is g++-TRIPLET, with - for _) and, for
# a static build, that architecture's musl.
cross_packages() {
    local arch static needed=(qemu-user) wanted=" $* "
    while read -r arch _ static; do
        [[ $wanted == *" $arch "* ]] || continue
        needed+=("g++-$(triplet "$arch" | tr _ -)") || return 1
        [ "$static" != static ] || needed+=("musl-dev:$arch")
    done < <(architectures .)
    echo "${needed[*]}"
}

# Every package that the documents' install lines name, and what the cross
# builds of every architecture need: what CI installs, one line. Run from
# the top of the tree.
listed_packages() {
    local program users static checks ci_only cross all=()
    read -ra all <<<"$(architectures . | awk '{ print $1 }' | paste -sd ' ')"
    [ ${#all[@]} -gt 0 ] || { echo "${0##*/}: cmake/architectures.txt names no architecture" >&2; return 1; }
    program=$(doc_block_packages README.md prerequisites-program) &&
        users=$(doc_block_packages README.md prerequisites) &&
        static=$(doc_block_packages README.md prerequisites-static) &&
        checks=$(doc_block_packages HACKING.md check-packages) &&
        ci_only=$(doc_block_packages HACKING.md ci-packages) &&
        cross=$(cross_packages "${all[@]}") || return 1
    tr -s ' ' '\n' <<<"$program $users $static $checks $ci_only $cross" | awk 'NF && !seen[$0]++' | paste -sd ' '
}

# Copies the source tree at SOURCE into DEST (which must exist), without
# version control and without the build output that .gitignore names: what a
# release tarball holds, whether SOURCE is a clone or an unpacked tarball.
copy_source() {
    local excludes=(--exclude=./.git) pattern
    while IFS= read -r pattern; do
        case $pattern in '' | '#'*) continue ;; esac
        pattern=${pattern%/}
        case $pattern in /*) pattern=.$pattern ;; esac
        excludes+=("--exclude=$pattern")
    done <"$1/.gitignore" || return 1
    tar -C "$1" "${excludes[@]}" -cf - . | tar -C "$2" -xf -
}
