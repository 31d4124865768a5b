// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// Usage: icount [--hardware] PROGRAM [ARG...]
//
// Counts the user-space instructions PROGRAM executes from its exec to its
// exit by single-stepping it under ptrace, and reads its peak resident memory
// (VmHWM) while it is stopped at exit with its memory still mapped. Prints
// one line, "instructions N peak_kib M", and exits 0; or prints one line
// saying what went wrong and exits 1 (2 for a usage error).
//
// With --hardware the processor's counter of instructions retired in user
// space counts instead, through perf_event_open, as perf stat does: much
// faster, but it can differ by a few from run to run, and virtual machines
// often lack it. perf stat itself is no substitute: it puts PATH, PREFIX and
// PERF_BUILDID_DIR in the environment of what it runs, and an env -i between
// would be counted too.
//
// Everything that could make two runs differ is fixed, so that the count is
// the same on every run: the environment is empty (its size moves the stack
// and the locale changes the work), address-space randomisation is off (the
// alignment of what the loader maps changes the path through the string
// functions), and standard output is /dev/null, where bench/startup's timed
// runs write too (a terminal or a pipe would send stdio down another path,
// and the program's output would mix with this line). Standard input and
// standard error are inherited, so that the program's complaints are seen.
//
// The processor's debug trap comes after each iteration of a repeated string
// instruction, so "rep movsb" over 100 bytes counts 100 single-stepped, as in
// callgrind, where the hardware counter counts one.

#include <fcntl.h>
#include <linux/perf_event.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

[[noreturn]] void fail(const std::string& what)
{
    // PTRACE_O_EXITKILL ends a child that is still traced.
    static_cast<void>(std::fprintf(stderr, "icount: %s\n", what.c_str()));
    std::exit(1);
}

[[noreturn]] void fail_errno(const std::string& what)
{
    fail(what + ": " + std::strerror(errno));
}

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

[[noreturn]] void exec_child(int report, char* const* argv)
{
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int current = ::personality(0xffffffff);
    if (current == -1 || ::personality(static_cast<unsigned long>(current) | ADDR_NO_RANDOMIZE) == -1) {
        give_up(report);
    }
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) {
        give_up(report);
    }
    if (null != STDOUT_FILENO) {
        ::close(null);
    }
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == -1) {
        give_up(report);
    }
    // Stopped here, the parent sets its options before the exec happens.
    if (::raise(SIGSTOP) != 0) {
        give_up(report);
    }
    char* const empty[] = {nullptr};
    ::execve(argv[0], argv, empty);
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

// The peak resident set of the process's memory, which exists until exit.
std::optional<long> peak_kib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            std::istringstream fields(line.substr(6));
            long kib = 0;
            std::string unit;
            if (fields >> kib >> unit && unit == "kB") {
                return kib;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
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

struct Child {
    pid_t pid;
    int report;  // read end of the pipe that exec_child writes its errno to
};

Child start(char* const* argv)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        fail_errno("pipe2");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        fail_errno("fork");
    }
    if (pid == 0) {
        ::close(ends[0]);
        exec_child(ends[1], argv);
    }
    ::close(ends[1]);
    return {.pid = pid, .report = ends[0]};
}

// The child stopped before its exec, with the tracing options set.
void wait_ready(const Child& child, const std::string& program)
{
    const int status = wait_for(child.pid);
    if (!WIFSTOPPED(status) || WSTOPSIG(status) != SIGSTOP) {
        const std::optional<int> error = child_error(child.report);
        if (error) {
            fail("cannot prepare to run " + program + ": " + std::strerror(*error));
        }
        fail(program + " " + describe(status) + " before its exec");
    }
    const long options = PTRACE_O_TRACEEXEC | PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL;
    if (::ptrace(PTRACE_SETOPTIONS, child.pid, nullptr, as_data(options)) == -1) {
        fail_errno("ptrace(PTRACE_SETOPTIONS)");
    }
}

// A counter of the child's user-space instructions that the kernel starts at
// its exec, so that nothing of the old image is counted.
int open_counter(pid_t pid)
{
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.disabled = 1;
    attr.enable_on_exec = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    const long fd = ::syscall(SYS_perf_event_open, &attr, pid, -1, -1, PERF_FLAG_FD_CLOEXEC);
    if (fd < 0) {
        fail_errno("no hardware instruction counter (perf_event_open)");
    }
    return static_cast<int>(fd);
}

// From the child's stop before its exec to the stop just after it.
void run_to_exec(const Child& child, const std::string& program)
{
    // Any signal that arrives on the way is passed on.
    int signal = 0;
    for (;;) {
        resume(PTRACE_CONT, child.pid, signal);
        const int status = wait_for(child.pid);
        if (is_event(status, PTRACE_EVENT_EXEC)) {
            return;
        }
        if (is_event(status, PTRACE_EVENT_EXIT)) {
            // The exec failed and the child is on its way out.
            resume(PTRACE_CONT, child.pid, 0);
            static_cast<void>(wait_for(child.pid));
            const std::optional<int> error = child_error(child.report);
            fail("cannot execute " + program + ": " + (error ? std::strerror(*error) : "unknown error"));
        }
        if (!WIFSTOPPED(status)) {
            fail(program + " " + describe(status) + " before its exec");
        }
        signal = WSTOPSIG(status);
    }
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

struct Measure {
    std::uint64_t instructions = 0;
    std::optional<long> peak_kib;
};

// Stopped at the exec, the new image has not run an instruction yet. Each
// step runs one and stops with SIGTRAP (TRAP_TRACE, or TRAP_BRKPT after a
// system call). The last instruction, the exit system call, stops at the
// exit event instead, where the process's memory is still whole.
Measure step_to_exit(pid_t pid, const std::string& program)
{
    Measure measure;
    int signal = 0;
    for (;;) {
        resume(PTRACE_SINGLESTEP, pid, signal);
        const int status = wait_for(pid);
        if (is_event(status, PTRACE_EVENT_EXIT)) {
            ++measure.instructions;
            measure.peak_kib = peak_kib(pid);
            return measure;
        }
        if (!WIFSTOPPED(status)) {
            fail(program + " " + describe(status) + " before it was seen to exit");
        }
        if (stepped(pid, status, signal)) {
            ++measure.instructions;
        }
    }
}

// Runs the child freely to its exit event and reads the counter there.
Measure run_to_exit(pid_t pid, int counter, const std::string& program)
{
    int signal = 0;
    for (;;) {
        resume(PTRACE_CONT, pid, signal);
        const int status = wait_for(pid);
        if (is_event(status, PTRACE_EVENT_EXIT)) {
            std::uint64_t count = 0;
            if (::read(counter, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) {
                fail_errno("reading the instruction counter");
            }
            return {.instructions = count, .peak_kib = peak_kib(pid)};
        }
        if (!WIFSTOPPED(status)) {
            fail(program + " " + describe(status) + " before it was seen to exit");
        }
        signal = WSTOPSIG(status);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool hardware = argc > 1 && std::strcmp(argv[1], "--hardware") == 0;
    const int first = hardware ? 2 : 1;
    if (argc <= first) {
        static_cast<void>(std::fputs("usage: icount [--hardware] PROGRAM [ARG...]\n", stderr));
        return 2;
    }
    const std::string program = argv[first];
    const Child child = start(argv + first);
    wait_ready(child, program);
    const int counter = hardware ? open_counter(child.pid) : -1;
    run_to_exec(child, program);
    ::close(child.report);
    const Measure measure = hardware ? run_to_exit(child.pid, counter, program) : step_to_exit(child.pid, program);

    resume(PTRACE_CONT, child.pid, 0);
    const int status = wait_for(child.pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // A failing run measures the failure, not the program's startup.
        fail(program + " " + describe(status));
    }
    if (!measure.peak_kib) {
        fail("no VmHWM in /proc/" + std::to_string(child.pid) + "/status");
    }
    if (std::printf(
            "instructions %llu peak_kib %ld\n",
            static_cast<unsigned long long>(measure.instructions),
            *measure.peak_kib) < 0 ||
        std::fflush(stdout) != 0) {
        fail_errno("write error");
    }
    return 0;
}
