// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// Usage: live_maps PROGRAM [ARG...]
//
// Runs PROGRAM under ptrace, with standard input and output on /dev/null,
// and stops it as it exits, when its start-up and its work are done and its
// memory is still mapped (lib/trace.hpp). Prints its /proc/PID/maps
// there, then lets it go, and exits 0 if it exited with status 0; otherwise
// prints one line saying what went wrong and exits 1 (2 for a usage error).
// What a protection really gives is read off the running process this way:
// the pages a loader made read-only, the stack's permissions, where the
// program was loaded. Its environment and its layout are the user's.

#include "trace.hpp"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        static_cast<void>(std::fputs("usage: live_maps PROGRAM [ARG...]\n", stderr));
        return 2;
    }
    trace::Tracee tracee(argv + 1, {.null_input = true});
    tracee.run_to_exec();
    tracee.run_to_exit();
    const std::string maps = tracee.proc("maps");
    tracee.finish();
    std::cout << maps << std::flush;
    if (!std::cout) {
        trace::fail("write error");
    }
    return 0;
}
