// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// Runs a program as a black box: chosen standard streams, environment, stack
// limit and SIGPIPE disposition in; exact bytes on each stream and how it
// ended out.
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
    file,          // a regular file, read back once the process has ended
    terminal,      // a pseudo-terminal
    full,          // /dev/full: every write fails with ENOSPC
    closed,        // no descriptor at all
    read_only,     // a descriptor that cannot be written (/dev/null opened O_RDONLY)
    widowed_pipe,  // a pipe whose reader has already gone
};

struct Spec {
    std::vector<std::string> command;  // the program and any wrapper before it
    std::vector<std::string> args;     // after argv[0]
    bool omit_argv0 = false;           // exec with an empty argv
    // Unset: the test's own environment, as a user would run it.
    std::optional<std::vector<std::string>> env;
    Input in = Input::empty;
    Output out = Output::pipe;
    Output err = Output::pipe;
    bool ignore_sigpipe = false;
    // A soft RLIMIT_STACK for the child, in bytes.
    std::optional<std::size_t> stack_limit;
    // Address-space randomisation off, so that the stack a program needs is
    // the same on every run.
    bool fixed_layout = false;
};

// The status of a child that could not be set up or started; its standard
// error then says which step failed.
inline constexpr int exec_failed_status = 127;

struct Result {
    std::string out;
    std::string err;
    int status = 0;  // as waitpid reports it
    bool timed_out = false;

    [[nodiscard]] bool exited(int code) const;
    [[nodiscard]] bool killed_by(int signal) const;
    [[nodiscard]] std::string describe() const;  // how it ended, for messages
};

// Seconds a run may take before it is killed and reported as timed out: far
// more than the program needs, far less than the test runner's own limit.
inline constexpr int deadline_seconds = 10;

Result run(const Spec& spec);

// This process's own environment, to run with a variable or two added.
std::vector<std::string> inherited_environment();

// The absolute path of an executable named on PATH, or empty.
std::string find_in_path(const std::string& name);

}  // namespace process
