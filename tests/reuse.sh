#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# reuse lint on the source tree. In a git checkout reuse leaves out what
# .gitignore names; without git, as in an unpacked release tarball, it would
# read the build directories the presets put in the tree, so it lints a copy
# without them.
# Usage: reuse.sh REUSE SOURCE_DIR
set -euo pipefail

reuse=$1
source=$2
if git -C "$source" rev-parse --show-toplevel 2>/dev/null | grep -Fqx "$(cd "$source" && pwd -P)"; then
    exec "$reuse" --root "$source" lint
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=.ci/lib.sh
. "$source/.ci/lib.sh"
ci_copy_source "$source" "$scratch"
echo "not a git checkout: linting a copy without the build output .gitignore names"
"$reuse" --root "$scratch" lint
