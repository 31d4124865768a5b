#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# A README whose list of tests skipped by design has a row for a test that
# runs in both builds, for .ci/skipped to reject: a copy of README.md with
# that row added. Runs .ci/skipped with it on the two builds given.
# Usage: skipped.sh SOURCE_DIR DEFAULT_BUILD_DIR STATIC_BUILD_DIR
set -euo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../../lib/check.sh"

source=$1
make_scratch
# shellcheck disable=SC2016 # the backquotes are Markdown's
row='| `WriteFailure/WriteFailure.IsReported/dev_full` | default and static | planted: it runs in both |'
awk -v row="$row" '{ print }
    $0 == "<!-- ci: skipped-by-design -->" { found = 1 }
    found && /^\| --- / { print row; found = 0 }' "$source/README.md" >"$scratch/README.md"
grep -qxF "$row" "$scratch/README.md" || framework_failure "no row planted after <!-- ci: skipped-by-design -->"
status=0
"$source/.ci/skipped" --readme "$scratch/README.md" "$2" "$3" || status=$?
exit "$status"
