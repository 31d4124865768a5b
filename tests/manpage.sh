#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Lints the manual page: groff must format it without a single warning.
# The version in its title line is written from the project's by
# lib/regenerate, which the lint test generated holds it to.
# Usage: manpage.sh PAGE
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"

[ $# -eq 1 ] || framework_failure "usage: manpage.sh PAGE"
page=$1
command -v groff >/dev/null || lacking "groff is not installed (Debian: groff-base)"
make_scratch

# groff's status and its words are judged apart: a groff that fails says why
# on standard error, and an empty one is then no proof of a clean page.
formats_cleanly() {
    local status=0
    groff -man -ww -z "$page" >"$scratch/out" 2>"$scratch/warnings" || status=$?
    [ "$status" -eq 0 ] || { echo "        groff exited with status $status"; sed 's/^/        /' "$scratch/warnings"; return 1; }
    [ ! -s "$scratch/warnings" ] || { sed 's/^/        /' "$scratch/warnings"; return 1; }
}

check "groff -man -ww -z $page: no warnings" formats_cleanly
finish
