#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Never run, only read: a script that runs programs which no package list
# installs, one in each place where tests/programs.sh must find a program.
# Each name but strace's is of no program at all; strace is a real one,
# which no list names. faketime and gpg are real ones too, which
# unlisted_programs.sh reads this with lists that install no faketime, and
# gpg without the gpg-agent it starts. Beside them, what it must not take
# for a program: a function of its own, a builtin, a path, and a name held
# by a variable.
set -euo pipefail

own_function() { absent-in-a-function --option; }
value=$(absent-in-a-substitution)
absent-plain "$value" | absent-in-a-pipeline
if absent-in-a-condition; then own_function; fi
check "a check's name" absent-after-check argument
env LC_ALL=C -u LANGUAGE absent-after-env
timeout -s KILL 5 absent-after-timeout
faketime '+1 day' absent-after-faketime
gpg --batch --quick-gen-key 'a <a@a.invalid>'
printf '%s\0' x | xargs -0 -n 1 absent-after-xargs
command absent-after-command
strace -o /dev/null true
builtin_and_path=$(printf '%s' "$BASH"; ./not-a-program-but-a-path)
"$builtin_and_path"
