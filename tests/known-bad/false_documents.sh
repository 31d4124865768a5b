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
# shellcheck disable=SC2016 # the backquotes are Markdown's
{
    # The README's opening quotes the output with a decimal comma.
    plant README.md '/^after the decimal point: /s/`0\.12`/`0,12`/'
    # What E3, "a writes five bytes, the last a newline", would have the
    # examples and the byte list say.
    plant README.md '/^\$ build\/a | od -An -c$/{n;s/^   0   \.   1   2$/   0   .   1   2  \\n/;}'
    plant README.md 's/the four bytes `30 2e 31 32`/the four bytes `30 2e 31 32 0a`/'
    plant doc/a.1 's/0x30 0x2e 0x31 0x32/0x30 0x2e 0x31 0x32 0x0a/'
    plant README.md 's|`PREFIX/share/man/man1/a\.1`|`PREFIX/man/man1/a.1`|'
    plant doc/README-static.md 's/the four bytes `0\.12`/the four bytes `0.13`/'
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
