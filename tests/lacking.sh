#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Stands in for a test that lacks what it needs, as lib/check.sh's lacking does.
# Usage: lacking.sh WHAT
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
lacking "$1"
