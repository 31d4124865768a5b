# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# What the tests, CI, the release's tools and the benchmark read from the
# source tree, beside the harness (lib/check.sh) that they report through:
# what a writes, the version, the command blocks of the documents and the
# packages their install lines name, the table of architectures, and a
# copy of the tree without the build output. Sourcing it defines, and
# reads no more than what a writes.
# shellcheck shell=bash

# Its one way to fail is the harness's, which a script that sources this
# alone gets here.
# shellcheck source=lib/check.sh
declare -F framework_failure >/dev/null || . "$(dirname "${BASH_SOURCE[0]}")/check.sh"

# What a writes, byte for byte, and the fixed part of the line it writes to
# standard error when it cannot: the C library's reason and a newline follow.
# cmake/facts.cmake states both, and ctest gives its tests them as
# A_OUTPUT and A_DIAGNOSTIC_PREFIX; elsewhere they are read from its lines
# set(a_output "...") and set(a_diagnostic_prefix "..."). A script that
# cannot have them could check nothing, and fails to set up, through the
# harness. Every shell check of either compares against a file made here.
# NAME: the text of NAME's one line in cmake/facts.cmake.
tree_stated() {
    local lines
    lines=$(sed -n 's/^set('"$1"' "\([^"\\$;]*\)")$/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../cmake/facts.cmake") || return 1
    if [ -z "$lines" ] || [ "$(wc -l <<<"$lines")" -ne 1 ]; then
        echo "${0##*/}: cmake/facts.cmake has no one line set($1 \"TEXT\")" >&2
        return 1
    fi
    printf '%s' "$lines"
}
if [ -n "${A_OUTPUT:-}" ] && [ -n "${A_DIAGNOSTIC_PREFIX:-}" ]; then
    a_output=$A_OUTPUT
    a_diagnostic_prefix=$A_DIAGNOSTIC_PREFIX
elif ! a_output=$(tree_stated a_output) || ! a_diagnostic_prefix=$(tree_stated a_diagnostic_prefix); then
    framework_failure "what a writes is not known"
fi
# The project's version, from project() in CMakeLists.txt, in the working
# directory: its one home, which a(1)'s .TH line is written from.
tree_version() {
    local version
    version=$(sed -n 's/^ *VERSION \([0-9][0-9.]*\)$/\1/p' CMakeLists.txt | head -n 1)
    [ -n "$version" ] || { echo "${0##*/}: no VERSION in CMakeLists.txt's project()" >&2; return 1; }
    echo "$version"
}
# The number that a formats, and the printf format that gives a_output
# from it: as many decimals as a_output has. The benchmark's peers run
# them, and its test labels the peers with them.
# shellcheck disable=SC2034 # set for the scripts that call it
a_peer_format() {
    a_value=$(tree_stated a_value) || framework_failure "the number that a formats is not known"
    [[ $a_output =~ ^[0-9]*\.([0-9]+)$ ]] || framework_failure "a's output, $a_output, has no decimals to format a number to"
    a_format=%.${#BASH_REMATCH[1]}f
}
write_a_output() { printf '%s' "$a_output" >"$1"; }
# FILE REASON: the whole diagnostic for REASON.
write_a_diagnostic() { printf '%s%s\n' "$a_diagnostic_prefix" "$2" >"$1"; }

# The fenced block that follows "<!-- ci: NAME -->" in FILE, as written:
# what a reader is told to run is what is tested. lib/markdown reads it,
# and fails, saying why, where FILE has no such block.
doc_block() {
    "$(dirname "${BASH_SOURCE[0]}")/markdown" block "$1" "$2"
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
# "ARCH MACHINE EMULATOR STATIC OCI HARDENING", or a failure where one is not
# of that form, names a machine or a platform but no static build, or says
# of its hardening a word that the file's header does not explain.
architectures() {
    awk 'function hardening_words(field,   n, i, word, seen) {
            if (field == "-") return 1
            n = split(field, word, ",")
            for (i = 1; i <= n; i++) {
                if (!(word[i] in known) || word[i] in seen) return 0
                seen[word[i]] = 1
            }
            return 1
        }
        # The header explains each word on a line of its own, indented by
        # three spaces, its explanation beside it.
        /^#   [^ ]/ { known[$2] = 1 }
        /^#/ || !NF { next }
        NF != 6 || $4 !~ /^(static|-)$/ || ($4 == "static") != ($2 != "-") || ($4 == "static") != ($5 != "-") ||
            ($5 != "-" && $5 !~ /^linux\/[a-z0-9]+(\/v[0-9]+)?$/) || !hardening_words($6) {
            printf "%s: line %d: not ARCH MACHINE EMULATOR static|- OCI HARDENING, a machine and a platform for each static build, and hardening words the header explains, each once: %s\n", FILENAME, FNR, $0 > "/dev/stderr"
            bad = 1
        }
        { print $1, $2, $3, $4, $5, $6 }
        END { exit bad }' "$1/cmake/architectures.txt"
}

# The notes of cmake/architectures.txt under the directory given, the
# comment lines above a line, "ARCH<TAB>KEY<TAB>TEXT", or a
# failure where one is not a note of a known key, stands apart from its
# line, is given twice, or is one the line cannot have.
architecture_notes() {
    awk -v OFS='\t' '
        function refuse(why) {
            printf "%s: line %d: %s: %s\n", FILENAME, FNR, why, $0 > "/dev/stderr"
            bad = 1
        }
        match($0, /^# (what differs|CI|uname -m|release): /) {
            key = substr($0, 3, RLENGTH - 4); text = substr($0, RSTART + RLENGTH)
            if (text ~ /[|\t]/) refuse("a note is a table cell, which a | or a tab would split")
            if (key in pending) refuse("a second note \"" key "\"")
            pending[key] = text; n++
            next
        }
        /^#/ { if (lines) refuse("below the first line, a comment is a note, # KEY: TEXT"); next }
        !NF { if (n) refuse("a blank line between notes and their line"); next }
        {
            lines++
            if (("CI" in pending) != ($3 == "-"))
                refuse($3 == "-" ? "a line without an emulator needs a CI note" : "a CI note for a line that runs under qemu")
            if ($4 != "static" && (("uname -m" in pending) || ("release" in pending)))
                refuse("a uname -m or release note for a line without a static build")
            for (key in pending) print $1, key, pending[key]
            delete pending; n = 0
        }
        END {
            if (n) refuse("notes below the last line")
            exit bad
        }' "$1/cmake/architectures.txt"
}

# ARCH: its GNU triplet, which Debian knows (dpkg-dev).
triplet() {
    local found
    found=$(dpkg-architecture -a"$1" -qDEB_HOST_GNU_TYPE 2>/dev/null) || found=
    [ -n "$found" ] || { echo "${0##*/}: dpkg-architecture knows no architecture $1" >&2; return 1; }
    echo "$found"
}

# What the builds of the architectures named need, one line: qemu, each
# cross compiler (its package is g++-TRIPLET, with - for _; this machine's
# own is g++) and, for a static build, that architecture's musl.
cross_packages() {
    local arch static native needed=(qemu-user) wanted=" $* "
    native=$(dpkg --print-architecture)
    while read -r arch _ _ static _; do
        [[ $wanted == *" $arch "* ]] || continue
        if [ "$arch" = "$native" ]; then
            needed+=(g++)
        else
            needed+=("g++-$(triplet "$arch" | tr _ -)") || return 1
        fi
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
