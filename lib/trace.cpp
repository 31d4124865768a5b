// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors

#include "trace.hpp"

#include <fcntl.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace trace {

void fail(const std::string& what)
{
    static_cast<void>(std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str()));
    std::exit(1);
}

void fail_errno(const std::string& what)
{
    fail(what + ": " + std::strerror(errno));
}

namespace {

// Between fork and exec only async-signal-safe calls are allowed. A step that
// fails sends its errno up the pipe, which exec closes when it succeeds.
[[noreturn]] void give_up(int report)
{
    const int error = errno;
    // If even the report cannot be sent, the status tells the parent alone.
    if (::write(report, &error, sizeof error) != static_cast<ssize_t>(sizeof error)) {
        ::_exit(126);
    }
    ::_exit(127);
}

void redirect(int descriptor, int flags, int report)
{
    const int null = ::open("/dev/null", flags);
    if (null < 0 || ::dup2(null, descriptor) < 0) {
        give_up(report);
    }
    if (null != descriptor) {
        ::close(null);
    }
}

[[noreturn]] void exec_child(int report, char* const* argv, const Setup& setup)
{
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (setup.fixed_layout) {
        const int current = ::personality(0xffffffff);
        if (current == -1 || ::personality(static_cast<unsigned long>(current) | ADDR_NO_RANDOMIZE) == -1) {
            give_up(report);
        }
    }
    if (setup.null_input) {
        redirect(STDIN_FILENO, O_RDONLY, report);
    }
    redirect(STDOUT_FILENO, O_WRONLY, report);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == -1) {
        give_up(report);
    }
    // Stopped here, the parent sets its options before the exec happens.
    if (::raise(SIGSTOP) != 0) {
        give_up(report);
    }
    char* const empty[] = {nullptr};
    ::execve(argv[0], argv, setup.empty_environment ? empty : environ);
    give_up(report);
}

int wait_for(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        fail_errno("waitpid");
    }
    return status;
}

// ptrace takes a number (options, or a signal to deliver) as its pointer
// argument.
void* as_data(long value)
{
    return reinterpret_cast<void*>(value);  // NOLINT(performance-no-int-to-ptr)
}

void resume(enum __ptrace_request request, pid_t pid, int signal)
{
    if (::ptrace(request, pid, nullptr, as_data(signal)) == -1) {
        fail_errno("ptrace");
    }
}

bool is_event(int status, int event)
{
    return WIFSTOPPED(status) && (status >> 8) == (SIGTRAP | (event << 8));
}

std::string describe(int status)
{
    if (WIFEXITED(status)) {
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return std::string("was killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
               ::strsignal(WTERMSIG(status)) + ")";
    }
    return "stopped unexpectedly (wait status " + std::to_string(status) + ")";
}

// The errno the child sent before its exec, if the exec never happened.
std::optional<int> child_error(int report)
{
    int error = 0;
    if (::read(report, &error, sizeof error) == static_cast<ssize_t>(sizeof error)) {
        return error;
    }
    return std::nullopt;
}

// Whether a SIGTRAP stop ends a step (true), or is the kernel's report that a
// signal's handler is entered, before its first instruction has run (false,
// and signal stays 0); otherwise the signal is the program's own, a SIGTRAP
// it raised included, and is to be delivered.
bool stepped(pid_t pid, int status, int& signal)
{
    signal = WSTOPSIG(status);
    if (signal != SIGTRAP || (status >> 16) != 0) {
        return false;
    }
    siginfo_t info{};
    if (::ptrace(PTRACE_GETSIGINFO, pid, nullptr, &info) == -1) {
        fail_errno("ptrace(PTRACE_GETSIGINFO)");
    }
    if (info.si_code == TRAP_TRACE || info.si_code == TRAP_BRKPT || info.si_code == SIGTRAP) {
        signal = 0;
    }
    return info.si_code == TRAP_TRACE || info.si_code == TRAP_BRKPT;
}

}  // namespace

Tracee::Tracee(char* const* argv, const Setup& setup) : program_(argv[0])
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        fail_errno("pipe2");
    }
    pid_ = ::fork();
    if (pid_ < 0) {
        fail_errno("fork");
    }
    if (pid_ == 0) {
        ::close(ends[0]);
        exec_child(ends[1], argv, setup);
    }
    ::close(ends[1]);
    report_ = ends[0];
    const int status = wait_for(pid_);
    if (!WIFSTOPPED(status) || WSTOPSIG(status) != SIGSTOP) {
        const std::optional<int> error = child_error(report_);
        if (error) {
            fail("cannot prepare to run " + program_ + ": " + std::strerror(*error));
        }
        fail(program_ + " " + describe(status) + " before its exec");
    }
    const long options = PTRACE_O_TRACEEXEC | PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL;
    if (::ptrace(PTRACE_SETOPTIONS, pid_, nullptr, as_data(options)) == -1) {
        fail_errno("ptrace(PTRACE_SETOPTIONS)");
    }
}

void Tracee::run_to_exec()
{
    // Any signal that arrives on the way is passed on.
    int signal = 0;
    for (;;) {
        resume(PTRACE_CONT, pid_, signal);
        const int status = wait_for(pid_);
        if (is_event(status, PTRACE_EVENT_EXEC)) {
            ::close(report_);
            return;
        }
        if (is_event(status, PTRACE_EVENT_EXIT)) {
            // The exec failed and the child is on its way out.
            resume(PTRACE_CONT, pid_, 0);
            static_cast<void>(wait_for(pid_));
            const std::optional<int> error = child_error(report_);
            fail("cannot execute " + program_ + ": " + (error ? std::strerror(*error) : "unknown error"));
        }
        if (!WIFSTOPPED(status)) {
            fail(program_ + " " + describe(status) + " before its exec");
        }
        signal = WSTOPSIG(status);
    }
}

void Tracee::run_to_exit()
{
    int signal = 0;
    for (;;) {
        resume(PTRACE_CONT, pid_, signal);
        const int status = wait_for(pid_);
        if (is_event(status, PTRACE_EVENT_EXIT)) {
            return;
        }
        if (!WIFSTOPPED(status)) {
            fail(program_ + " " + describe(status) + " before it was seen to exit");
        }
        signal = WSTOPSIG(status);
    }
}

// Each step runs one instruction and stops with SIGTRAP (TRAP_TRACE, or
// TRAP_BRKPT after a system call). The last, the exit system call, stops at
// the exit event instead.
std::uint64_t Tracee::step_to_exit()
{
    std::uint64_t instructions = 0;
    int signal = 0;
    for (;;) {
        resume(PTRACE_SINGLESTEP, pid_, signal);
        const int status = wait_for(pid_);
        if (is_event(status, PTRACE_EVENT_EXIT)) {
            return instructions + 1;
        }
        if (!WIFSTOPPED(status)) {
            fail(program_ + " " + describe(status) + " before it was seen to exit");
        }
        if (stepped(pid_, status, signal)) {
            ++instructions;
        }
    }
}

std::string Tracee::proc(const std::string& name) const
{
    const std::string path = "/proc/" + std::to_string(pid_) + "/" + name;
    const std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file || text.str().empty()) {
        fail("cannot read " + path);
    }
    return text.str();
}

void Tracee::finish()
{
    resume(PTRACE_CONT, pid_, 0);
    const int status = wait_for(pid_);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fail(program_ + " " + describe(status));
    }
}

}  // namespace trace
