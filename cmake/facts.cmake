# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# What a promises, stated once, as the checks hold a to it: never read from
# a itself. CMake includes this for the tests; lib/tree.sh reads the same
# lines for the scripts that run outside ctest (CI, the release, the
# benchmark). Keep each a line of its own, set(NAME "TEXT"), the text
# without quotes, backslashes, semicolons or $ in it.

# What a writes, byte for byte.
set(a_output "0.12")
# The number that a formats into it, with as many decimals as a_output has.
# a keeps its own copy, since its one source file must build alone; the
# benchmark's peers format this one, and its premise, that each writes
# a_output, holds the two copies to each other.
set(a_value "0.124")
# The fixed part of the line a writes to standard error when it cannot
# write: the C library's reason and a newline follow it.
set(a_diagnostic_prefix "a: write error: ")
# The stack limit in KiB that each build needs on x86-64, for a start as
# users make it: a_test's Stack cases measure it, and require it exactly,
# and that some starts fail with 4 KiB less. The static build's C library
# keeps a 7.5 KiB array on the stack for its float conversion.
set(a_stack_kib_dynamic "20")
set(a_stack_kib_static "24")
