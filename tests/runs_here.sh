#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# For a cross build with no emulator, whose program only this kernel could
# run: x32's does where the kernel was built with x32 support, sh4's never
# does here. Starts the program once; if the kernel takes it, runs COMMAND
# (or just exits 0 when there is none). If the kernel refuses its format,
# says so and exits 77, in CI too: nothing is missing that could be
# installed, the machine cannot run it by design.
# Usage: runs_here.sh PROGRAM [COMMAND...]
set -uo pipefail

program=$1
shift
unset LANGUAGE
export LC_ALL=C

error=$("$program" </dev/null 2>&1 >/dev/null)
status=$?
# The shell's words for execve's ENOEXEC; a program that started and failed
# is not this, and is left to COMMAND to judge.
if [ "$status" -eq 126 ] && grep -Fq 'Exec format error' <<<"$error"; then
    ident=$(readelf -hW "$program" | sed -n 's/^ *\(Class\|Machine\): *//p' | tr '\n' ' ')
    printf 'SKIPPED: not runnable here, by design: this kernel cannot run %s (%s) and no emulator is set\n' \
        "$program" "${ident% }"
    exit 77
fi
[ $# -eq 0 ] || exec "$@"
