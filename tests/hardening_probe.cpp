// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// Compiled as a is, so that its object tells what those flags really give,
// rather than what their text seems to ask for:
// - its symbol a_fortify_level_N names the level of _FORTIFY_SOURCE that
//   the C library's headers chose from the flags (0 where they turn it off:
//   no _FORTIFY_SOURCE, no optimisation for it to work with, or a C library
//   that has none);
// - a_probe_protected holds nothing but an int array and a scalar whose
//   addresses escape, which -fstack-protector-strong protects and
//   -fstack-protector does not: only the first makes it call
//   __stack_chk_fail;
// - a_probe_printf calls printf as a does, so that it calls the checked form
//   wherever these flags and the C library give one;
// - a_probe_large_frame has a frame far larger than a page, which
//   -fstack-clash-protection must probe page by page as it grows, where
//   the processor has that protection: compiled once more without it, its
//   code must differ. a's own frame is too small to show it. Its 256 KiB
//   pass AArch64's guard of 64 KiB, below which frames go unprobed; its
//   words, unlike bytes, leave -fstack-protector's choice to the probe
//   above.
// Compiled once more with the highest level of _FORTIFY_SOURCE asked for, its
// symbol tells the most that this compiler and C library can give. It
// includes C headers alone, as a does: musl has no C++ library.
#include <stdio.h>

#ifdef __USE_FORTIFY_LEVEL
#define A_FORTIFY_LEVEL __USE_FORTIFY_LEVEL
#else
#define A_FORTIFY_LEVEL 0
#endif
#define A_LEVEL_SYMBOL(level) a_fortify_level_##level
#define A_SYMBOL_FOR(level) A_LEVEL_SYMBOL(level)

extern "C" {
extern const int A_SYMBOL_FOR(A_FORTIFY_LEVEL);
const int A_SYMBOL_FOR(A_FORTIFY_LEVEL) = A_FORTIFY_LEVEL;

void a_probe_escape(int* address);
int a_probe_protected();
int a_probe_printf(double value);
int a_probe_large_frame();

int a_probe_protected()
{
    int values[4] = {};
    int scalar = 0;
    a_probe_escape(values);
    a_probe_escape(&scalar);
    return values[0] + scalar;
}

int a_probe_printf(double value)
{
    return printf("%.2f", value);
}

int a_probe_large_frame()
{
    int words[64 * 1024];
    a_probe_escape(words);
    return words[0];
}
}
