// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// Formats 0.124 the way a program that honours the environment's locale
// would, so that a test can prove its locale really uses a decimal comma.
#include <clocale>
#include <cstdio>

int main()
{
    if (std::setlocale(LC_ALL, "") == nullptr) {
        static_cast<void>(std::fputs("locale_probe: the environment names a locale that cannot be loaded\n", stderr));
        return 2;
    }
    std::printf("%.2f", 0.124);
    return 0;
}
