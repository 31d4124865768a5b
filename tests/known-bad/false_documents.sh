#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# The documents with false facts planted in them, for the docs test to
# reject: a copy of what it reads, with the README's example output, the
# README's byte list, a(1)'s text for ENOSPC and a(1)'s status after
# SIGPIPE each made wrong. Runs tests/docs.sh on the copy.
# Usage: false_documents.sh SOURCE_DIR DOCS_ARGUMENTS...
#   the docs test's own arguments, after its SOURCE_DIR
set -euo pipefail
# shellcheck source=tests/lib.sh
. "$(dirname "$0")/../lib.sh"

source=$1
shift
make_scratch
mkdir -p "$scratch/doc" "$scratch/bench" "$scratch/tests"
cp "$source/README.md" "$scratch/"
cp "$source/doc/a.1" "$source/doc/README-static.md" "$scratch/doc/"
# bench/startup lists its targets, with the harness it sources.
cp "$source/bench/README.md" "$source/bench/startup" "$scratch/bench/"
cp "$source/tests/lib.sh" "$scratch/tests/"
# PATTERN REPLACEMENT FILE: the fault, which must have been planted.
plant() {
    grep -q -- "$1" "$scratch/$3" || framework_failure "$3 holds no '$1' to make false"
    sed -i "s/$1/$2/" "$scratch/$3"
}
plant '^   0   \.   1   2$' '   0   .   1   3' README.md
# shellcheck disable=SC2016 # the backquotes are Markdown's
plant 'the four bytes `30 2e 31 32`' 'the four bytes `30 2c 31 32`' README.md
plant '^\.BR "No space left on device" " (ENOSPC)"$' '.BR "No space left on disk" " (ENOSPC)"' doc/a.1
plant 'report this as status 141' 'report this as status 142' doc/a.1
"$(dirname "$0")/../docs.sh" "$scratch" "$@"
