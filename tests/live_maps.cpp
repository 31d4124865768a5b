// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// Usage: live_maps PROGRAM [ARG...]
//
// Runs PROGRAM under ptrace, with standard input and output on /dev/null,
// and stops it as it exits, when its start-up and its work are done and its
// memory is still mapped. Prints its /proc/PID/maps there, then lets it go,
// and exits 0 if it exited with status 0; otherwise prints one line saying
// what went wrong and exits 1 (2 for a usage error). What a protection
// really gives is read off the running process this way: the pages a
// loader made read-only, the stack's permissions, where the program was
// loaded.

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

[[noreturn]] void fail(const std::string& what)
{
    static_cast<void>(std::fprintf(stderr, "live_maps: %s\n", what.c_str()));
    std::exit(1);
}

std::string describe(int status)
{
    if (WIFEXITED(status)) {
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "was killed by signal " + std::to_string(WTERMSIG(status));
    }
    return "stopped unexpectedly (wait status " + std::to_string(status) + ")";
}

int wait_for(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        fail(std::string("waitpid: ") + std::strerror(errno));
    }
    return status;
}

// ptrace takes a number (options, or a signal to deliver) as its pointer
// argument.
void* as_data(long value)
{
    return reinterpret_cast<void*>(value);  // NOLINT(performance-no-int-to-ptr)
}

void resume(pid_t pid, int signal)
{
    if (::ptrace(PTRACE_CONT, pid, nullptr, as_data(signal)) == -1) {
        fail(std::string("ptrace(PTRACE_CONT): ") + std::strerror(errno));
    }
}

bool is_exit_event(int status)
{
    return WIFSTOPPED(status) && (status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8));
}

// Between fork and exec only async-signal-safe calls are allowed; a step
// that fails ends the child with 127, which the parent reports.
[[noreturn]] void exec_child(char* const* argv)
{
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0 ||
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == -1) {
        ::_exit(127);
    }
    // A traced exec stops with SIGTRAP before the new image runs.
    ::execv(argv[0], argv);
    ::_exit(127);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        static_cast<void>(std::fputs("usage: live_maps PROGRAM [ARG...]\n", stderr));
        return 2;
    }
    const std::string program = argv[1];
    const pid_t pid = ::fork();
    if (pid < 0) {
        fail(std::string("fork: ") + std::strerror(errno));
    }
    if (pid == 0) {
        exec_child(argv + 1);
    }
    int status = wait_for(pid);
    if (!WIFSTOPPED(status) || WSTOPSIG(status) != SIGTRAP) {
        fail("cannot run " + program + ": it " + describe(status) + " before its exec");
    }
    if (::ptrace(PTRACE_SETOPTIONS, pid, nullptr, as_data(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)) == -1) {
        fail(std::string("ptrace(PTRACE_SETOPTIONS): ") + std::strerror(errno));
    }
    // Any signal that stops it on the way is the program's own, and passed on.
    int signal = 0;
    for (;;) {
        resume(pid, signal);
        status = wait_for(pid);
        if (is_exit_event(status)) {
            break;
        }
        if (!WIFSTOPPED(status)) {
            fail(program + " " + describe(status) + " before it was seen to exit");
        }
        signal = WSTOPSIG(status);
    }
    const std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::ostringstream text;
    text << maps.rdbuf();
    if (!maps || text.str().empty()) {
        fail("cannot read /proc/" + std::to_string(pid) + "/maps");
    }
    resume(pid, 0);
    status = wait_for(pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fail(program + " " + describe(status));
    }
    std::cout << text.str() << std::flush;
    if (!std::cout) {
        fail("write error");
    }
    return 0;
}
