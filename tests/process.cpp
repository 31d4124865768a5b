// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors

#include "process.hpp"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/personality.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <tuple>
#include <utility>

namespace process {
namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// An owned descriptor, kept at 3 or above and close-on-exec, so that it can
// neither be mistaken for a standard stream nor leak into the child.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd, const char* what)
    {
        if (fd < 0) {
            fail(what);
        }
        fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        const int saved = errno;
        ::close(fd);
        if (fd_ < 0) {
            errno = saved;
            fail(what);
        }
    }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    [[nodiscard]] int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

// One standard stream of the child: what it gets, what the parent reads
// from, and what the parent must hold open while the child runs.
struct Endpoint {
    Fd child;
    Fd capture;
    Fd hold;
    std::string file;
    bool records = false;  // each read of capture is one write of the child's
};

std::pair<Fd, Fd> make_pipe()
{
    int ends[2];
    if (::pipe(ends) != 0) {
        fail("pipe");
    }
    Fd read_end(ends[0], "pipe");
    Fd write_end(ends[1], "pipe");
    return {std::move(read_end), std::move(write_end)};
}

// The master first, then the terminal side the child uses.
std::pair<Fd, Fd> make_terminal()
{
    Fd master(::posix_openpt(O_RDWR | O_NOCTTY), "posix_openpt");
    if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) {
        fail("grantpt");
    }
    const char* name = ::ptsname(master.get());
    if (name == nullptr) {
        fail("ptsname");
    }
    Fd slave(::open(name, O_RDWR | O_NOCTTY), "open pty");
    return {std::move(master), std::move(slave)};
}

// The reader first, then a writer with no room left for even one byte.
// Filling it needs the writer non-blocking; it stays so if asked.
std::pair<Fd, Fd> make_full_pipe(bool nonblocking)
{
    auto ends = make_pipe();
    const int writer = ends.second.get();
    const int flags = ::fcntl(writer, F_GETFL);
    if (flags < 0 || ::fcntl(writer, F_SETFL, flags | O_NONBLOCK) != 0) {
        fail("fcntl(O_NONBLOCK)");
    }
    // Byte by byte at the end, so that not even one byte is left free.
    static const std::string chunk(4096, 'x');
    for (std::size_t size = chunk.size(); size > 0;) {
        if (::write(writer, chunk.data(), size) < 0) {
            if (errno != EAGAIN) {
                fail("filling a pipe");
            }
            size = size == 1 ? 0 : 1;
        }
    }
    if (!nonblocking && ::fcntl(writer, F_SETFL, flags) != 0) {
        fail("fcntl(~O_NONBLOCK)");
    }
    return ends;
}

Endpoint make_input(Input in)
{
    Endpoint e;
    switch (in) {
    case Input::empty:
        e.child = Fd(::open("/dev/null", O_RDONLY), "open /dev/null");
        break;
    case Input::closed:
        break;
    case Input::terminal:
        std::tie(e.hold, e.child) = make_terminal();
        break;
    case Input::silent_pipe:
        std::tie(e.child, e.hold) = make_pipe();
        break;
    }
    return e;
}

Endpoint make_output(Output out)
{
    Endpoint e;
    switch (out) {
    case Output::pipe:
        std::tie(e.capture, e.child) = make_pipe();
        break;
    case Output::file: {
        const char* dir = std::getenv("TMPDIR");
        std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/a-test.XXXXXX";
        e.child = Fd(::mkstemp(path.data()), "mkstemp");
        e.file = path;
        break;
    }
    case Output::terminal:
        std::tie(e.capture, e.child) = make_terminal();
        break;
    case Output::records: {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) {
            fail("socketpair");
        }
        e.capture = Fd(ends[0], "socketpair");
        e.child = Fd(ends[1], "socketpair");
        e.records = true;
        break;
    }
    case Output::full:
        e.child = Fd(::open("/dev/full", O_WRONLY), "open /dev/full");
        break;
    case Output::closed:
        break;
    case Output::read_only:
        e.child = Fd(::open("/dev/null", O_RDONLY), "open /dev/null");
        break;
    case Output::broken_pipe: {
        auto [reader, writer] = make_pipe();
        e.child = std::move(writer);
        break;  // the reader closes here, before the child exists
    }
    case Output::hung_up: {
        auto [master, terminal] = make_terminal();
        e.child = std::move(terminal);
        break;  // the master closes here, before the child exists
    }
    case Output::full_pipe:
        std::tie(e.hold, e.child) = make_full_pipe(true);
        break;
    case Output::full_blocking_pipe:
        std::tie(e.hold, e.child) = make_full_pipe(false);
        break;
    }
    return e;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result(strings.size() + 1, nullptr);  // exec wants the last one null
    // cppcheck-suppress constParameterReference ; exec takes char*, which only a non-const string gives
    std::ranges::transform(strings, result.begin(), [](std::string& s) { return s.data(); });
    return result;
}

// Writes all of text, as async-signal-safe calls allow; false if the stream
// cannot take it.
bool write_all(int fd, const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        text += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The child's standard error says which step failed, in the few words that
// async-signal-safe calls can put together. Where even that cannot be written
// (the case closed standard error), the status alone tells.
[[noreturn]] void child_failed(const char* what)
{
    if (write_all(STDERR_FILENO, "process: ") && write_all(STDERR_FILENO, what)) {
        write_all(STDERR_FILENO, " failed\n");
    }
    ::_exit(exec_failed_status);
}

// The architecture that a seccomp filter of this machine's sees.
#if defined(__x86_64__)
#define A_AUDIT_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define A_AUDIT_ARCH AUDIT_ARCH_AARCH64
#elif defined(__i386__)
#define A_AUDIT_ARCH AUDIT_ARCH_I386
#endif

#ifdef __X32_SYSCALL_BIT
constexpr std::uint32_t syscall_number_mask = ~static_cast<std::uint32_t>(__X32_SYSCALL_BIT);
#else
constexpr std::uint32_t syscall_number_mask = ~0U;
#endif

// A system call's number as x86-64 and x32 share it.
constexpr std::uint32_t system_call(long number)
{
    return static_cast<std::uint32_t>(number) & syscall_number_mask;
}

// A filter under which close(1) fails with EIO and every other system call
// runs as usual. x32's calls are x86-64's with a bit set in the number, so
// the bit is cleared first. Set with no_new_privs, which an unprivileged
// process needs.
bool set_failing_close()
{
#ifndef A_AUDIT_ARCH
    errno = ENOSYS;
    return false;
#else
    constexpr std::uint32_t fd_offset =
        offsetof(seccomp_data, args) + (std::endian::native == std::endian::big ? sizeof(std::uint32_t) : 0);
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, A_AUDIT_ARCH, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, syscall_number_mask),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_close, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, fd_offset),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, STDOUT_FILENO, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{.len = static_cast<unsigned short>(std::size(filter)), .filter = filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
#endif
}

// Between fork and exec only async-signal-safe calls are allowed.
[[noreturn]] void exec_child(
    const Endpoint* streams, const Invocation& invocation, const char* path, char* const* argv, char* const* envp)
{
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Set both ways: a test runner started with SIGPIPE ignored would
    // otherwise pass that on.
    static_cast<void>(::signal(SIGPIPE, invocation.ignore_sigpipe ? SIG_IGN : SIG_DFL));
    // A test runner started in the background of a non-interactive shell has
    // SIGINT ignored, and exec passes that on too: the signals that end any
    // program start at their default action, as a user's shell starts it.
    for (const int ending : {SIGINT, SIGTERM, SIGHUP}) {
        static_cast<void>(::signal(ending, SIG_DFL));
    }
    for (int target = 0; target < 3; ++target) {
        const int source = streams[target].child.get();
        if (source >= 0) {
            ::dup2(source, target);
        } else {
            ::close(target);
        }
    }
    ::close_range(3, ~0U, 0);
    if (invocation.fixed_layout && ::personality(ADDR_NO_RANDOMIZE) == -1) {
        child_failed("personality(ADDR_NO_RANDOMIZE)");
    }
    if (invocation.stack_limit) {
        rlimit limit{};
        if (::getrlimit(RLIMIT_STACK, &limit) != 0) {
            child_failed("getrlimit(RLIMIT_STACK)");
        }
        limit.rlim_cur = *invocation.stack_limit;
        if (::setrlimit(RLIMIT_STACK, &limit) != 0) {
            child_failed("setrlimit(RLIMIT_STACK)");
        }
    }
    // Last, so that nothing the child does before exec meets the filter.
    // cppcheck-suppress knownConditionTrueFalse ; it reads the branch for a machine it knows no architecture of
    if (invocation.failing_close && !set_failing_close()) {
        child_failed("prctl(PR_SET_SECCOMP)");
    }
    ::execve(path, argv, envp);
    child_failed("execve");
}

// One read into sink, and into records when it keeps each read apart;
// false at the end of the stream. A terminal's master reads EIO, not end of
// file, once the other side has gone.
bool drain_once(int fd, std::string& sink, std::vector<std::string>* records)
{
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        sink.append(buffer, static_cast<std::size_t>(n));
        if (records != nullptr) {
            records->emplace_back(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    return n < 0 && errno == EINTR;
}

// Whether the process waits in a write to its standard output: the system
// call it sleeps in, as /proc/PID/syscall gives it, is write, or writev, as
// musl writes, on descriptor 1. The file reads "running" while it runs.
// Under valgrind or qemu-user the wrapper makes the program's call itself,
// as a call of this machine's, on the same descriptor.
bool blocked_in_write(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = 0;
    unsigned long fd = 0;
    if (!(in >> number >> std::hex >> fd)) {
        return false;
    }
    const auto call = system_call(number);
    return (call == system_call(SYS_write) || call == system_call(SYS_writev)) && fd == STDOUT_FILENO;
}

// Sends the child TO_SEND, if one is given, the first time it is seen waiting
// in its write while it has not yet been reaped.
void signal_once_blocked(pid_t pid, bool reaped, std::optional<int> to_send, Result& result)
{
    if (!reaped && to_send && !result.signalled && blocked_in_write(pid)) {
        result.signalled = ::kill(pid, *to_send) == 0;
    }
}

// Reads what the child writes to its captured streams until it has ended and
// they are all closed, or kills it at the deadline. Sends it the signal TO_SEND,
// if one is given, once it waits in its write.
void collect(pid_t pid, Endpoint* streams, std::string* const* sinks, std::optional<int> to_send, Result& result)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadline_seconds);
    bool reaped = false;
    for (;;) {
        std::vector<pollfd> watched;
        std::vector<int> owners;
        for (int i = 1; i < 3; ++i) {
            if (streams[i].capture.get() >= 0) {
                watched.push_back({streams[i].capture.get(), POLLIN, 0});
                owners.push_back(i);
            }
        }
        if (reaped && watched.empty()) {
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            if (!reaped) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &result.status, 0);
            }
            result.timed_out = true;
            return;
        }
        ::poll(watched.data(), watched.size(), 10);
        for (std::size_t i = 0; i < watched.size(); ++i) {
            const int owner = owners[i];
            auto* records = streams[owner].records ? &result.records : nullptr;
            if (watched[i].revents != 0 && !drain_once(watched[i].fd, *sinks[owner], records)) {
                streams[owner].capture.reset();
            }
        }
        if (!reaped) {
            reaped = ::waitpid(pid, &result.status, WNOHANG) == pid;
        }
        signal_once_blocked(pid, reaped, to_send, result);
    }
}

}  // namespace

bool Result::exited(int code) const
{
    return !timed_out && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

bool Result::killed_by(int signal) const
{
    return !timed_out && WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

std::string Result::describe() const
{
    std::ostringstream s;
    if (timed_out) {
        s << "did not end within " << deadline_seconds << " s and was killed";
    } else if (WIFEXITED(status)) {
        s << "exited with status " << WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        s << "was killed by signal " << WTERMSIG(status) << " (" << ::strsignal(WTERMSIG(status)) << ")";
    } else {
        s << "ended with wait status " << status;
    }
    return s.str();
}

bool can_fail_close()
{
#ifdef A_AUDIT_ARCH
    return true;
#else
    return false;
#endif
}

bool can_see_blocked_write()
{
    // While it reads its own, a process is in the read system call.
    std::ifstream in("/proc/self/syscall");
    long number = -1;
    return static_cast<bool>(in >> number) && system_call(number) == system_call(SYS_read);
}

std::vector<std::string> inherited_environment()
{
    std::vector<std::string> env;
    for (char** v = environ; *v != nullptr; ++v) {
        env.emplace_back(*v);
    }
    return env;
}

std::string find_in_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

Result run(const Invocation& invocation)
{
    if (invocation.command.empty()) {
        throw std::invalid_argument("nothing to run");
    }
    std::string path = invocation.command.front();
    if (path.find('/') == std::string::npos) {
        path = find_in_path(path);
        if (path.empty()) {
            throw std::runtime_error(invocation.command.front() + ": not found on PATH");
        }
    }

    std::vector<std::string> args;
    if (!invocation.omit_argv0) {
        args = invocation.command;
        args.insert(args.end(), invocation.args.begin(), invocation.args.end());
        if (invocation.argv0) {
            args.front() = *invocation.argv0;
        }
    }
    std::vector<std::string> env = invocation.env.value_or(inherited_environment());
    // A library preloaded from the environment (libfaketime, say) may open a
    // file at start-up, which takes the lowest free descriptor: a stream meant
    // to be closed would be open again before the program's own code ran.
    if (invocation.in == Input::closed || invocation.out == Output::closed || invocation.err == Output::closed) {
        std::erase_if(env, [](const std::string& v) { return v.starts_with("LD_PRELOAD="); });
    }
    auto argv = pointers(args);
    auto envp = pointers(env);

    Endpoint streams[3] = {make_input(invocation.in), make_output(invocation.out), make_output(invocation.err)};

    const pid_t pid = ::fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        exec_child(streams, invocation, path.c_str(), argv.data(), envp.data());
    }
    for (auto& s : streams) {
        s.child.reset();  // the child's copies are what keep them open now
    }

    Result result;
    std::string* sinks[3] = {nullptr, &result.out, &result.err};
    collect(pid, streams, sinks, invocation.signal_when_blocked, result);
    for (int i = 1; i < 3; ++i) {
        if (!streams[i].file.empty()) {
            *sinks[i] = read_file(streams[i].file);
            ::unlink(streams[i].file.c_str());
        }
    }
    return result;
}

}  // namespace process
