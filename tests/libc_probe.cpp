// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// Does what a must not, with the C library that a is built against, so that
// a test can prove its premise before it checks a:
//   libc_probe number TEXT     formats the number TEXT (read in the C
//                              locale, as a writes it) with as many
//                              decimals, as a program that honours the
//                              environment's locale would: 0.12 as 0,12
//                              under a German one, where the C library has it
//   libc_probe message [NAME]  writes the C library's text for the error
//                              NAME (ENOSPC when none is given) in the
//                              environment's language; by name, since the
//                              numbers differ between machines
//   libc_probe name            writes which C library it is: glibc, or
//                              musl, the only other one a is built against
//   libc_probe                 writes its argc, to tell what this kernel
//                              gives a program started with an empty argv
// It includes C headers alone, as a does: musl has no C++ library.
#include <errno.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The errors a's write can fail with, as this machine numbers them.
struct NamedError {
    const char* name;
    int number;
};
constexpr NamedError errors[] = {
    {.name = "ENOSPC", .number = ENOSPC},
    {.name = "EBADF", .number = EBADF},
    {.name = "EPIPE", .number = EPIPE},
    {.name = "EIO", .number = EIO},
    {.name = "EAGAIN", .number = EAGAIN},
};

// The number of the error NAME, or 0 for a name the table lacks.
int error_named(const char* name)
{
    for (const auto& error : errors) {
        // std::find_if would say this in a line, but it is <algorithm>'s, of
        // the C++ library, which musl, the static build's C library, lacks.
        // cppcheck-suppress useStlAlgorithm
        if (strcmp(error.name, name) == 0) {
            return error.number;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        printf("%d", argc);
        return 0;
    }
    // Read before the locale is selected, as a's text is the C locale's.
    const bool number = strcmp(argv[1], "number") == 0 && argc == 3;
    const char* point = number ? strchr(argv[2], '.') : nullptr;
    char* end = nullptr;
    const double value = number ? strtod(argv[2], &end) : 0;
    if (number && (end == argv[2] || *end != '\0')) {
        static_cast<void>(fprintf(stderr, "libc_probe: %s is not a number\n", argv[2]));
        return 2;
    }
    if (setlocale(LC_ALL, "") == nullptr) {
        static_cast<void>(fputs("libc_probe: the environment names a locale that cannot be loaded\n", stderr));
        return 2;
    }
    if (number) {
        printf("%.*f", point == nullptr ? 0 : static_cast<int>(strlen(point + 1)), value);
    } else if (strcmp(argv[1], "message") == 0) {
        const char* name = argc > 2 ? argv[2] : "ENOSPC";
        const int error = error_named(name);
        if (error == 0) {
            static_cast<void>(fprintf(stderr, "libc_probe: no error named %s\n", name));
            return 2;
        }
        static_cast<void>(fputs(strerror(error), stdout));
    } else if (strcmp(argv[1], "name") == 0) {
#ifdef __GLIBC__
        static_cast<void>(fputs("glibc", stdout));
#else
        static_cast<void>(fputs("musl", stdout));
#endif
    } else {
        static_cast<void>(fputs("usage: libc_probe [number TEXT | message [NAME] | name]\n", stderr));
        return 2;
    }
    return 0;
}
