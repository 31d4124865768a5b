#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Lints the manual page: any warning from groff fails, and the version in its
# title line must be the project's.
# Usage: manpage.sh PAGE VERSION
set -uo pipefail

page=$1
version=$2

status=0
if ! command -v groff >/dev/null; then
    "$(dirname "$0")/lacking.sh" "groff is not installed (Debian: groff-base)" || status=$?
elif warnings=$(groff -man -ww -z "$page" 2>&1) && [ -n "$warnings" ]; then
    printf 'FAILED  groff -man -ww -z %s warns:\n%s\n' "$page" "$warnings"
    status=1
else
    printf 'ok      groff -man -ww -z %s: no warnings\n' "$page"
fi
if grep -Eq "^\.TH .*\"a $version\"" "$page"; then
    printf 'ok      .TH names version %s\n' "$version"
else
    printf 'FAILED  .TH does not name version %s: %s\n' "$version" "$(grep '^\.TH' "$page")"
    status=1
fi
exit "$status"
