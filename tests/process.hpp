// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// Runs a program as a black box: chosen standard streams, environment, stack
// limit, SIGPIPE disposition and a signal to end it with in; exact bytes on
// each stream and how it ended out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace process {

enum class Input : std::uint8_t {
    empty,        // /dev/null
    closed,       // no descriptor 0 at all
    terminal,     // a pseudo-terminal nobody types into
    silent_pipe,  // a pipe whose writer stays open and never writes
};

enum class Output : std::uint8_t {
    pipe,
    file,         // a regular file, read back once the process has ended
    terminal,     // a pseudo-terminal
    records,      // a SOCK_SEQPACKET socket, which keeps each write as a record of its own
    full,         // /dev/full: every write fails with ENOSPC
    closed,       // no descriptor at all
    read_only,    // a descriptor that cannot be written (/dev/null opened O_RDONLY)
    broken_pipe,  // a pipe whose reader has already gone
    hung_up,      // a pseudo-terminal whose master side has closed: writes fail with EIO
    full_pipe,    // a non-blocking pipe that is already full: writes fail with EAGAIN
    // A pipe that is already full, whose reader stays open and never reads:
    // a write waits for ever.
    full_blocking_pipe,
};

// How to run a program, and what to give it.
struct Invocation {
    std::vector<std::string> command;  // the program and any wrapper before it
    std::vector<std::string> args;     // after argv[0]
    bool omit_argv0 = false;           // exec with an empty argv
    // In place of the path of the first word of the command, as argv[0].
    std::optional<std::string> argv0;
    // Unset: the test's own environment, as a user would run it.
    std::optional<std::vector<std::string>> env;
    Input in = Input::empty;
    Output out = Output::pipe;
    Output err = Output::pipe;
    bool ignore_sigpipe = false;
    // close(1) fails with EIO, as on a file system that reports a lost write
    // only when the file is closed: a seccomp filter, set just before exec.
    bool failing_close = false;
    // A soft RLIMIT_STACK for the child, in bytes.
    std::optional<std::size_t> stack_limit;
    // Address-space randomisation off, so that the stack a program needs is
    // the same on every run.
    bool fixed_layout = false;
    // Sent once the child is seen waiting in a write to standard output, and
    // not before: by then the program's own code has run, so the signal
    // meets its dispositions, not the loader's or a wrapper's start-up.
    std::optional<int> signal_when_blocked;
};

// The status of a child that could not be set up or started; its standard
// error then says which step failed.
inline constexpr int exec_failed_status = 127;

struct Result {
    std::string out;
    std::string err;
    std::vector<std::string> records;  // what Output::records received, one write each
    int status = 0;                    // as waitpid reports it
    bool timed_out = false;
    bool signalled = false;  // signal_when_blocked was sent: the child was seen waiting in its write

    [[nodiscard]] bool exited(int code) const;
    [[nodiscard]] bool killed_by(int signal) const;
    [[nodiscard]] std::string describe() const;  // how it ended, for messages
};

// Whether this build of the tests can make close(1) fail (failing_close):
// a seccomp filter needs the build machine's audit architecture.
bool can_fail_close();

// Whether this system shows which system call a process waits in
// (/proc/PID/syscall), which signal_when_blocked needs.
bool can_see_blocked_write();

// Seconds a run may take before it is killed and reported as timed out: far
// more than the program needs, far less than the test runner's own limit.
inline constexpr int deadline_seconds = 10;

Result run(const Invocation& invocation);

// This process's own environment, to run with a variable or two added.
std::vector<std::string> inherited_environment();

// The absolute path of an executable named on PATH, or empty.
std::string find_in_path(const std::string& name);

}  // namespace process
