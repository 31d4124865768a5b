#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# reuse lint on the source tree. In a git checkout reuse leaves out what
# .gitignore names; without git, as in an unpacked release tarball, it would
# read the build directories the presets put in the tree, so it lints a copy
# without them.
# Usage: reuse.sh REUSE SOURCE_DIR
set -uo pipefail
# shellcheck source=tests/lib.sh
. "$(dirname "$0")/lib.sh"
# shellcheck source=tests/tree.sh
. "$(dirname "$0")/tree.sh"

reuse=$1
source=$(cd "$2" && pwd -P) || framework_failure "cd $2"
top=$(git -C "$source" rev-parse --show-toplevel 2>/dev/null) || top=
if [ "$top" = "$source" ]; then
    check "reuse lint, in the git checkout" "$reuse" --root "$source" lint
else
    make_scratch
    copy_source "$source" "$scratch" || framework_failure "cannot copy $source"
    check "reuse lint, not a git checkout: on a copy without the build output .gitignore names" \
        "$reuse" --root "$scratch" lint
fi
finish
