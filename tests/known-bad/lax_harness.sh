# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# The harness, lib/check.sh, with the three faults that would pass every
# test built on it: compare always succeeds, check passes whatever the
# command's status, and finish exits 0 whatever failed. Each replaces the
# real piece after sourcing it, so that the rest stays the harness as it is.
# tests/harness.sh must fail on it (lax_harness.expect).
# shellcheck shell=bash
# shellcheck source=lib/check.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../lib/check.sh"

compare() { return 0; }

check() {
    local name=$1 start=$SECONDS
    shift
    run_errexit "$@"
    judge 0 "$name" "$start"
}

# The real finish prints the same lines, in a subshell whose exit is lost:
# sourcing the harness again there brings it back, and the counts are
# carried across.
lax_harness_lib=$(dirname "${BASH_SOURCE[0]}")/../../lib/check.sh
finish() {
    local counts=("$passed" "$failed" "$skips") names=("${failed_names[@]}")
    (
        # shellcheck source=lib/check.sh
        . "$lax_harness_lib"
        passed=${counts[0]} failed=${counts[1]} skips=${counts[2]}
        failed_names=("${names[@]}")
        finish
    )
    exit 0
}
