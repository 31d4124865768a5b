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
// functions), and standard output is /dev/null (a terminal or a pipe would
// send stdio down another path). lib/trace.hpp runs it so, and says how a
// repeated string instruction counts when single-stepped; the hardware
// counter counts it once.

#include "trace.hpp"

#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>

namespace {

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
        trace::fail_errno("no hardware instruction counter (perf_event_open)");
    }
    return static_cast<int>(fd);
}

// The peak resident set of the process's memory, from /proc/PID/status.
std::optional<long> peak_kib(const std::string& status)
{
    std::istringstream lines(status);
    std::string line;
    while (std::getline(lines, line)) {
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

}  // namespace

int main(int argc, char** argv)
{
    const bool hardware = argc > 1 && std::strcmp(argv[1], "--hardware") == 0;
    const int first = hardware ? 2 : 1;
    if (argc <= first) {
        static_cast<void>(std::fputs("usage: icount [--hardware] PROGRAM [ARG...]\n", stderr));
        return 2;
    }
    trace::Tracee tracee(argv + first, {.fixed_layout = true, .empty_environment = true});
    const int counter = hardware ? open_counter(tracee.pid()) : -1;
    tracee.run_to_exec();
    std::uint64_t instructions = 0;
    if (hardware) {
        tracee.run_to_exit();
        if (::read(counter, &instructions, sizeof instructions) != static_cast<ssize_t>(sizeof instructions)) {
            trace::fail_errno("reading the instruction counter");
        }
    } else {
        instructions = tracee.step_to_exit();
    }
    const std::optional<long> peak = peak_kib(tracee.proc("status"));
    tracee.finish();
    if (!peak) {
        trace::fail("no VmHWM in /proc/" + std::to_string(tracee.pid()) + "/status");
    }
    if (std::printf("instructions %llu peak_kib %ld\n", static_cast<unsigned long long>(instructions), *peak) < 0 ||
        std::fflush(stdout) != 0) {
        trace::fail_errno("write error");
    }
    return 0;
}
