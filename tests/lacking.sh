#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Stands in for a test that lacks what it needs: says what, then skips with
# status 77, or fails where CI=true, since CI must run every test.
# Usage: lacking.sh WHAT
if [ "${CI:-}" = true ]; then
    printf 'FAILED rather than skipped, because CI=true: %s\n' "$1"
    exit 1
fi
printf 'SKIPPED: %s\n' "$1"
exit 77
