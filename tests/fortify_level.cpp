// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// Compiled exactly as a is, so that the object tells which level of
// _FORTIFY_SOURCE glibc's headers chose from those flags: its one symbol is
// named after the level, a_fortify_level_0 when the flags turn it off (no
// _FORTIFY_SOURCE, or no optimisation for it to work with).
#include <cstdio>

#ifdef __USE_FORTIFY_LEVEL
#define A_FORTIFY_LEVEL __USE_FORTIFY_LEVEL
#else
#define A_FORTIFY_LEVEL 0
#endif
#define A_LEVEL_SYMBOL(level) a_fortify_level_##level
#define A_SYMBOL_FOR(level) A_LEVEL_SYMBOL(level)

extern "C" const int A_SYMBOL_FOR(A_FORTIFY_LEVEL) = A_FORTIFY_LEVEL;
