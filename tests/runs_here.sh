#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# For a cross build with no emulator, whose program only this kernel could
# run: x32's does where the kernel was built with x32 support, sh4's never
# does here. Starts the program once; if the kernel takes it, runs COMMAND.
# If the kernel refuses its format, the test is skipped by design, in CI
# too: nothing is missing that could be installed.
# Usage: runs_here.sh PROGRAM COMMAND...
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"

program=$1
shift
[ $# -gt 0 ] || framework_failure "no command to run"
unset LANGUAGE
export LC_ALL=C

error=$("$program" </dev/null 2>&1 >/dev/null)
status=$?
# The shell's words for execve's ENOEXEC; a program that started and failed
# is not this, and is left to COMMAND to judge.
if [ "$status" -eq 126 ] && grep -Fq 'Exec format error' <<<"$error"; then
    ident=$(readelf -hW "$program" | sed -n 's/^ *\(Class\|Machine\): *//p' | tr '\n' ' ')
    skip_by_design "not runnable here: this kernel cannot run $program (${ident% }) and no emulator is set"
fi
exec "$@"
