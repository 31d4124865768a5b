#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# reuse lint on the source tree. In a git checkout reuse leaves out what
# .gitignore names; without git, as in an unpacked release tarball, it would
# read the build directories the presets put in the tree, so it lints a copy
# without them. Then no file may break an SPDX tag across lines, as prose
# that mentions one is wont to when it is rewrapped: some versions of reuse
# read the tag with the next line's words as its value, others reject it,
# and the one installed here may be either.
# Usage: reuse.sh REUSE SOURCE_DIR
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
# shellcheck source=lib/tree.sh
. "$(dirname "$0")/../lib/tree.sh"

reuse=$1
source=$(cd "$2" && pwd -P) || framework_failure "cd $2"
top=$(git -C "$source" rev-parse --show-toplevel 2>/dev/null) || top=
make_scratch
if [ "$top" = "$source" ]; then
    check "reuse lint, in the git checkout" "$reuse" --root "$source" lint
    tree=$source
    # What reuse lints: the files git tracks, and those it would add, which
    # a new file is until it is.
    git -C "$source" ls-files -z --cached --others --exclude-standard >"$scratch/files" ||
        framework_failure "git ls-files"
else
    mkdir "$scratch/tree"
    copy_source "$source" "$scratch/tree" || framework_failure "cannot copy $source"
    check "reuse lint, not a git checkout: on a copy without the build output .gitignore names" \
        "$reuse" --root "$scratch/tree" lint
    tree=$scratch/tree
    (cd "$tree" && find . -type f -print0) >"$scratch/files" || framework_failure "find"
fi
[ -s "$scratch/files" ] || framework_failure "no file found in $source"

# Every SPDX-NAME must have its colon and its value on its own line: a tag
# whose name ends the line, or whose colon is followed by nothing but spaces,
# quotes or a comment's end, goes on in the next line. A line that ends in
# CR LF ends before its CR, which reuse reads as no part of it either.
whole_tags() {
    (cd "$tree" && xargs -0 grep -IHn 'SPDX-' <"$scratch/files") >"$scratch/tags" || true
    [ -s "$scratch/tags" ] || { echo "        no SPDX tag found at all"; return 1; }
    awk '{
        sub(/\r$/, "")
        line = $0
        sub(/^[^:]*:[0-9]+:/, "", line)
        while (match(line, /SPDX-[A-Za-z-]*/)) {
            rest = substr(line, RSTART + RLENGTH)
            if (rest == "" || rest ~ /^:[ \t`"'\''*\/>-]*$/) { print "        broken across lines: " $0; bad = 1 }
            line = rest
        }
    } END { exit bad }' "$scratch/tags"
}
check "no SPDX tag is broken across lines" whole_tags
finish
