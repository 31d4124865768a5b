// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// Usage: spawn RUNS PROGRAM [ARG...]
//
// Starts PROGRAM RUNS times, one after the other, each time by posix_spawn
// (a vfork and an execve) with an empty environment and standard output on
// /dev/null, and waits for it. Prints one line, the wall time of all the
// runs in microseconds, and exits 0; or prints one line saying what went
// wrong and exits 1 (2 for a usage error). Its own start is not timed, so
// that only what every run costs is: the kernel's exec and exit, and the
// program's start-up and work.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(const std::string& what)
{
    static_cast<void>(std::fprintf(stderr, "spawn: %s\n", what.c_str()));
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        static_cast<void>(std::fputs("usage: spawn RUNS PROGRAM [ARG...]\n", stderr));
        return 2;
    }
    char* end = nullptr;
    const long runs = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || runs < 1) {
        static_cast<void>(std::fputs("spawn: RUNS must be a positive number\n", stderr));
        return 2;
    }
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0 ||
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) != 0) {
        fail("posix_spawn_file_actions");
    }
    char* empty[] = {nullptr};
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < runs; ++i) {
        pid_t pid = 0;
        const int error = posix_spawn(&pid, argv[2], &actions, nullptr, argv + 2, empty);
        if (error != 0) {
            fail(std::string("cannot start ") + argv[2] + ": " + std::strerror(error));
        }
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) {
            fail(std::string("waitpid: ") + std::strerror(errno));
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            fail(std::string(argv[2]) + " did not exit with status 0 (wait status " + std::to_string(status) + ")");
        }
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    if (std::printf("%lld\n", static_cast<long long>(us)) < 0 || std::fflush(stdout) != 0) {
        fail(std::string("write error: ") + std::strerror(errno));
    }
    return 0;
}
