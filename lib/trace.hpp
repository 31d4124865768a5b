// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// Starts a program under ptrace and stops it as it exits, when its start-up
// and its work are done and its memory is still mapped, so that its
// /proc/PID can be read there: bench/icount counts its instructions and
// reads its peak memory this way, tests/live_maps its maps. Standard output
// is /dev/null, where bench/startup's timed runs write too, and the
// program's output would otherwise mix with the tool's; standard error is
// inherited, so that its complaints are seen.
//
// Every error ends the tool that traces with one line on standard error,
// "TOOL: WHAT", and status 1. PTRACE_O_EXITKILL ends a program that is
// still traced then.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace trace {

struct Setup {
    bool null_input = false;  // standard input /dev/null; otherwise inherited
    // Address-space randomisation off, and no environment at all: what can
    // make two runs of one program differ.
    bool fixed_layout = false;
    bool empty_environment = false;
};

[[noreturn]] void fail(const std::string& what);
[[noreturn]] void fail_errno(const std::string& what);

class Tracee {
public:
    // Starts argv[0], a path, with argv, and stops it before its exec.
    Tracee(char* const* argv, const Setup& setup);
    Tracee(const Tracee&) = delete;
    Tracee& operator=(const Tracee&) = delete;
    Tracee(Tracee&&) = delete;
    Tracee& operator=(Tracee&&) = delete;
    ~Tracee() = default;

    [[nodiscard]] pid_t pid() const { return pid_; }

    // On to the stop just after the exec, where the new image has run no
    // instruction yet.
    void run_to_exec();
    // On to the stop at its exit. Signals on the way are its own, and
    // delivered.
    void run_to_exit();
    // The same one instruction at a time, and how many ran, the exit system
    // call included. The processor's debug trap comes after each iteration
    // of a repeated string instruction, so "rep movsb" over 100 bytes
    // counts 100, as in callgrind.
    std::uint64_t step_to_exit();
    // /proc/PID/NAME, read at the exit stop; fails if it is empty.
    [[nodiscard]] std::string proc(const std::string& name) const;
    // Lets it exit, and fails unless it exited with status 0: a failing run
    // measures the failure, not the program.
    void finish();

private:
    std::string program_;
    pid_t pid_ = -1;
    int report_ = -1;  // the pipe the child sends its errno up, if its exec never happens
};

}  // namespace trace
