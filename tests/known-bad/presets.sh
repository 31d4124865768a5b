#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Presets that build something other than what their names say, for
# .ci/presets to reject: a copy of CMakePresets.json whose default preset
# builds Debug, whose static preset, which ci-static inherits, builds the
# dynamic binary, and whose lint preset leaves the lint tests out. Runs
# .ci/presets with it.
# Usage: presets.sh SOURCE_DIR
set -euo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../../lib/check.sh"

source=$1
make_scratch
jq '(.configurePresets[] | select(.name == "default") | .cacheVariables.CMAKE_BUILD_TYPE) = "Debug"
    | (.configurePresets[] | select(.name == "static") | .cacheVariables.A_STATIC) = "OFF"
    | (.configurePresets[] | select(.name == "lint") | .cacheVariables.A_LINT) = "OFF"' \
    "$source/CMakePresets.json" >"$scratch/CMakePresets.json" || framework_failure "jq cannot rewrite CMakePresets.json"
# Each fault must have been planted, or the check is shown nothing.
jq -e '[.configurePresets[] | select(.name == "default" and .cacheVariables.CMAKE_BUILD_TYPE == "Debug"),
        select(.name == "static" and .cacheVariables.A_STATIC == "OFF"),
        select(.name == "lint" and .cacheVariables.A_LINT == "OFF")] | length == 3' \
    "$scratch/CMakePresets.json" >/dev/null || framework_failure "the faults were not planted"
status=0
"$source/.ci/presets" --presets "$scratch/CMakePresets.json" || status=$?
exit "$status"
