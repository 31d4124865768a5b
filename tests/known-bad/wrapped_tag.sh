#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# A tag cut after its colon, for tests/reuse.sh to reject: a small tree,
# the licence text, .gitignore and a copy of a's source, whose comment
# below its header mentions the licence tag and was rewrapped there, the
# identifier going to the next line. The file's header is whole, so that a
# reuse that reads the cut tag as no tag at all, as some of its versions
# do, passes it. The tree cannot be kept as it is in tests/known-bad/,
# where the lint of the whole tree would reject it, so it is made here,
# and tests/reuse.sh, which must pass it before the fault is planted, is
# run on it.
# Usage: wrapped_tag.sh [--untracked] [--crlf] REUSE SOURCE_DIR
#   --untracked: the tree is a git checkout, and a's copy a file not yet
#   added to it, which reuse lints all the same
#   --crlf: the lines of a's copy end in CR LF, as an editor on Windows
#   saves them
set -euo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../../lib/check.sh"

untracked=
crlf=
while [ $# -gt 0 ]; do
    case $1 in
    --untracked) untracked=1 ;;
    --crlf) crlf=1 ;;
    *) break ;;
    esac
    shift
done
[ $# -eq 2 ] || framework_failure "usage: wrapped_tag.sh [--untracked] [--crlf] REUSE SOURCE_DIR"
reuse=$1
source=$2
check_reuse=$(dirname "$0")/../reuse.sh
make_scratch
tree=$scratch/tree
mkdir -p "$tree/LICENSES" || framework_failure "mkdir $tree/LICENSES"
cp "$source/LICENSES/MIT.txt" "$tree/LICENSES/" || framework_failure "cannot copy the licence text"
cp "$source/a" "$tree/a" || framework_failure "cannot copy a's source"
if [ -n "$crlf" ]; then
    sed -i 's/$/\r/' "$tree/a" || framework_failure "cannot end the lines of a's copy in CR LF"
fi
# tests/reuse.sh lints a tree that is not a git checkout without what its
# .gitignore names.
cp "$source/.gitignore" "$tree/" || framework_failure "cannot copy .gitignore"
if [ -n "$untracked" ]; then
    command -v git >/dev/null || lacking "git, to make the tree a checkout"
    git init -q "$tree" || framework_failure "cannot make $tree a git checkout"
    git -C "$tree" add .gitignore LICENSES || framework_failure "cannot add the licence to $tree's index"
fi

# Without the fault, the tree is one that the check passes, so that what it
# reports is the fault planted and nothing else.
"$check_reuse" "$reuse" "$tree" >"$scratch/unplanted.log" 2>&1 || {
    sed 's/^/        /' "$scratch/unplanted.log"
    framework_failure "tests/reuse.sh fails on the tree before the fault is planted"
}
cp "$tree/a" "$scratch/unplanted"
# The tag is rebuilt from the header's, so that no line of this script ends
# in a cut tag, nor holds one that reuse would read; the lines planted end
# as the header's does.
sed -i 's|^// \(SPDX-License-Identifier:\) \(MIT\)\(\r\?\)$|&\n//\3\n// Its licence is MIT, as the line \1\3\n// \2 above says.\3|' \
    "$tree/a" || framework_failure "cannot plant the cut tag"
! cmp -s "$scratch/unplanted" "$tree/a" || framework_failure "a's source has no header line for the cut tag to follow"

status=0
"$check_reuse" "$reuse" "$tree" || status=$?
exit "$status"
