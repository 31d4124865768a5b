// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// a without its hardening, and with what a must never hold: the hardening
// test must reject it on each count. CMake builds it without a's flags,
// lazily bound, without RELRO or PIE, with an executable stack.
#include <stdio.h>
#include <stdlib.h>

int main()
{
    // Read from the environment, and stored whole rather than formatted:
    // A_OUTPUT, what a writes.
    if (getenv("A_WHATEVER") != nullptr) {
        return 1;
    }
    char buffer[16];
    static_cast<void>(setvbuf(stdout, buffer, _IOFBF, sizeof buffer));
    if (fputs(A_OUTPUT, stdout) < 0 || fclose(stdout) != 0) {
        return 1;
    }
    return 0;
}
