#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# The documents with false facts planted in them, for the docs test to
# reject: a copy of the source tree, with each fact that the documents
# state in a checked form made wrong in one place (false_documents.expect
# beside it lists them, with the check that must fail on each). Runs
# tests/docs.sh on the copy.
# Usage: false_documents.sh SOURCE_DIR DOCS_ARGUMENTS...
#   the docs test's own arguments, after its SOURCE_DIR
set -euo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../../lib/check.sh"
# shellcheck source=lib/tree.sh
. "$(dirname "$0")/../../lib/tree.sh"

source=$1
shift
make_scratch
copy_source "$source" "$scratch" || framework_failure "cannot copy $source"
# The copy keeps the tree's modes, and a release's tree may be read-only.
chmod -R u+w "$scratch" || framework_failure "cannot make the copy of $source writable"
# FILE SCRIPT: edits FILE with sed's SCRIPT, which must change it: a fault
# that could not be planted proves nothing, and is a failure to set up.
plant() {
    cp "$scratch/$1" "$scratch/unplanted" || framework_failure "cannot keep $1 as it was"
    sed -i -e "$2" "$scratch/$1" || framework_failure "cannot plant '$2' in $1"
    ! cmp -s "$scratch/unplanted" "$scratch/$1" || framework_failure "$1 holds nothing for '$2' to make false"
    rm "$scratch/unplanted"
}
# FILE WHERE TEXT FALSE: plants FALSE in place of TEXT, each taken as it
# stands, on the lines of FILE that sed's address WHERE selects.
plant_text() {
    local text false
    text=$(printf '%s\n' "$3" | sed 's/[][\.*^$/]/\\&/g') || framework_failure "cannot quote '$3' for sed"
    false=$(printf '%s\n' "$4" | sed 's/[\&/]/\\&/g') || framework_failure "cannot quote '$4' for sed"
    plant "$1" "$2s/$text/$false/"
}

# What a writes is planted false in forms made from what cmake/facts.cmake
# says it writes, never typed, so that no change of the output can make a
# fault true, or leave it nothing to replace: its characters and bytes as
# od shows them, and what E3, "a writes five bytes, the last a newline",
# would have them be; the output with a decimal comma for its full stop,
# and with its last digit one more (9 becoming 0).
write_a_output "$scratch/output"
printf '%s\n' "$a_output" >"$scratch/output-newline" || framework_failure "cannot write the output and a newline"
for file in output output-newline; do
    od -An -c "$scratch/$file" >"$scratch/$file.c" || framework_failure "od cannot read $file"
    od -An -tx1 "$scratch/$file" | xargs >"$scratch/$file.x1" || framework_failure "od cannot read $file"
done
characters=$(<"$scratch/output.c")
characters_newline=$(<"$scratch/output-newline.c")
bytes=$(<"$scratch/output.x1")
bytes_newline=$(<"$scratch/output-newline.x1")
comma=${a_output/./,}
last=${a_output: -1}
[[ $comma != "$a_output" && $last == [0-9] ]] || framework_failure "$a_output has no full stop, or ends in no digit"
other_digit=${a_output%?}$(((last + 1) % 10))
# shellcheck disable=SC2016 # the backquotes are Markdown's
{
    # The README's opening quotes the output with a decimal comma.
    plant_text README.md '/^after the decimal point: /' "\`$a_output\`" "\`$comma\`"
    # What E3 would have the example and the byte lists say.
    plant_text README.md '/^\$ build\/a | od -An -c$/,+1' "$characters" "$characters_newline"
    plant_text README.md '' "\`$bytes\`" "\`$bytes_newline\`"
    plant_text doc/a.1 '' "0x${bytes// / 0x}" "0x${bytes_newline// / 0x}"
    plant README.md 's|`PREFIX/share/man/man1/a\.1`|`PREFIX/man/man1/a.1`|'
    # The static build's README gives another output.
    plant_text doc/README-static.md '/^after the decimal point: /' "\`$a_output\`" "\`$other_digit\`"
    plant doc/README-static.md 's|its manual page at `share/man/man1/a\.1`|its manual page at `share/man/a.1`|'
    # Another error's text, and the C library's text misquoted.
    plant doc/a.1 's/^\.BR "Bad file descriptor" " (EBADF)"$/.BR "No space left on device" " (EBADF)"/'
    plant doc/a.1 's/^\.BR "No space left on device" " (ENOSPC)"$/.BR "No space left on disk" " (ENOSPC)"/'
    # The statuses of writing and failing swapped, and SIGPIPE's off by one.
    plant doc/a.1 's/^\.B 0$/.B @/; s/^\.B 1$/.B 0/; s/^\.B @$/.B 1/'
    plant doc/a.1 's/^\.B 141$/.B 142/'
    plant bench/README.md 's/the static `a` takes at most 0\.5 × the floor/the static `a` takes at most 0.6 × the floor/'
}
"$(dirname "$0")/../docs.sh" "$scratch" "$@"
