// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// Does what a must not, with the C library that a is built against, so that
// a test can prove its premise before it checks a:
//   libc_probe number    formats 0.124 as a program that honours the
//                        environment's locale would: 0,12 under a German one
//   libc_probe message   writes that C library's text for ENOSPC in the
//                        environment's language
//   libc_probe           writes its argc, to tell what this kernel gives a
//                        program started with an empty argv
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("%d", argc);
        return 0;
    }
    if (std::setlocale(LC_ALL, "") == nullptr) {
        static_cast<void>(std::fputs("libc_probe: the environment names a locale that cannot be loaded\n", stderr));
        return 2;
    }
    const std::string_view what = argv[1];
    if (what == "number") {
        std::printf("%.2f", 0.124);
    } else if (what == "message") {
        static_cast<void>(std::fputs(std::strerror(ENOSPC), stdout));
    } else {
        static_cast<void>(std::fputs("usage: libc_probe [number | message]\n", stderr));
        return 2;
    }
    return 0;
}
