#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# What tests/programs.sh --strict must reject: unlisted_programs.bash
# beside this, whose programs no list installs, read in a copy of the tree
# whose HACKING.md ci-packages line has two faults planted, as a fresh root
# meets them: faketime left out, and gpg named for gnupg. gpg alone does
# not bring gpg-agent, which gpg starts to make a key or sign; only an
# apt that took every alternative of libgpgme11's "gnupg | gpg" would.
# Usage: unlisted_programs.sh SOURCE_DIR
set -euo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../../lib/check.sh"
# shellcheck source=lib/tree.sh
. "$(dirname "$0")/../../lib/tree.sh"

make_scratch
copy_source "$1" "$scratch" || framework_failure "cannot copy $1"
chmod -R u+w "$scratch" || framework_failure "cannot make the copy of $1 writable"
sed -i -e '/^<!-- ci: ci-packages -->$/,/^```$/{/apt-get install/{s/ faketime / /;s/ gnupg / gpg /}}' \
    "$scratch/HACKING.md" || framework_failure "cannot plant the faults in HACKING.md"
# A fault that could not be planted proves nothing.
planted=" $(doc_block_packages "$scratch/HACKING.md" ci-packages) "
if [[ $planted == *" faketime "* || $planted == *" gnupg "* || $planted != *" gpg "* ]]; then
    framework_failure "HACKING.md's ci-packages line holds no faketime and gnupg to plant the faults in:$planted"
fi
"$(dirname "$0")/../programs.sh" --strict "$scratch" tests/known-bad/unlisted_programs.bash
