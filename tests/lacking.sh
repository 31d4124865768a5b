#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Stands in for a test that lacks what it needs, as lib.sh's lacking does.
# Usage: lacking.sh WHAT
# shellcheck source=tests/lib.sh
. "$(dirname "$0")/lib.sh"
lacking "$1"
