// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// Writes a's four bytes, as a does, but in two writes: what the black-box
// suite's one-write cases exist to catch.
#include <unistd.h>

int main()
{
    if (::write(STDOUT_FILENO, "0.", 2) != 2 || ::write(STDOUT_FILENO, "12", 2) != 2) {
        return 1;
    }
    return 0;
}
