#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# An architecture is declared by its line in cmake/architectures.txt alone,
# with the notes above it; the documents' tables of architectures are
# written from the file by lib/regenerate, and held to it by the lint test
# generated. This holds the file to its own form, as lib/tree.sh's
# architectures reads it for the cross builds, the hardening test and the
# release: every line ARCH MACHINE EMULATOR STATIC OCI HARDENING, a machine
# and a platform for each static build and for no other, and hardening
# words that the file's header explains, each once; and its notes, as
# architecture_notes reads them for lib/regenerate, each a known key beside
# its line, and one that the line can have.
# Usage: architectures.sh SOURCE_DIR
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
# shellcheck source=lib/tree.sh
. "$(dirname "$0")/../lib/tree.sh"

[ $# -eq 1 ] || framework_failure "usage: architectures.sh SOURCE_DIR"
source=$1
[ -r "$source/cmake/architectures.txt" ] || framework_failure "no cmake/architectures.txt in $source"
make_scratch

# Its lines as architectures gives them, one for each line of the file that
# is not a comment, a blank or a note.
well_formed() {
    architectures "$source" >"$scratch/lines" || return 1
    grep -Ev '^(#|[[:space:]]*$)' "$source/cmake/architectures.txt" | awk '{ print $1 }' >"$scratch/declared"
    [ -s "$scratch/declared" ] || { echo "        it declares no architecture"; return 1; }
    awk '{ print $1 }' "$scratch/lines" >"$scratch/read"
    compare "$scratch/declared" "$scratch/read"
}
check "cmake/architectures.txt: each line is ARCH MACHINE EMULATOR STATIC OCI HARDENING, its hardening explained" well_formed
notes_well_formed() { architecture_notes "$source" >/dev/null; }
check "cmake/architectures.txt: each note is # KEY: TEXT, of a known key, beside a line that can have it" notes_well_formed
finish
