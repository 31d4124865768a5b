// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// Black-box tests of a: each case starts the built program with its own
// arguments, environment, standard streams, stack limit and SIGPIPE
// disposition, and checks the exact bytes on standard output and standard
// error and how it ended.
//
// Usage: a_test [GoogleTest options] [--locale-probe=PROBE] [WRAPPER ...] PROGRAM
//
// WRAPPER is valgrind, say, or the emulator that runs a program built for
// another machine; PROBE is the locale probe built for the program's machine.

#include "process.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using process::Input;
using process::Output;

std::vector<std::string> command;  // from the command line: any wrapper, then the program
std::string locale_probe = A_LOCALE_PROBE;

// Run through valgrind, an emulator or the like rather than directly.
bool wrapped()
{
    return command.size() > 1;
}

// CI sets CI=true. There a case may not pass by being skipped for lack of a
// tool or a file: it fails instead, with the same reason.
bool in_ci()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): GTEST_SKIP and FAIL must return from the test itself
#define SKIP_FOR_LACK_OF(what)                                                                                         \
    do {                                                                                                               \
        if (in_ci()) {                                                                                                 \
            FAIL() << "FAILED rather than skipped, because CI=true: " << (what);                                       \
        }                                                                                                              \
        GTEST_SKIP() << "SKIPPED: " << (what);                                                                         \
    } while (false)

// What the ELF header says of a file: enough to tell whether two programs
// were built for the same machine, in the same class and byte order. The
// machine alone is not: x32 programs are x86-64's, in 32-bit ELF.
struct ElfIdent {
    bool elf64 = false;
    bool big_endian = false;
    unsigned machine = 0;  // e_machine

    bool operator==(const ElfIdent&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const ElfIdent& e)
    {
        return os << (e.elf64 ? "ELF64" : "ELF32") << ", e_machine " << e.machine
                  << (e.big_endian ? ", big-endian" : ", little-endian");
    }
};

std::optional<ElfIdent> elf_ident(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::array<char, 20> header{};
    if (!in.read(header.data(), header.size()) || std::string_view(header.data(), 4) != "\177ELF") {
        return std::nullopt;
    }
    const auto byte = [&header](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(header.at(i)));
    };
    const bool big = byte(5) == 2;  // EI_DATA: ELFDATA2MSB
    return ElfIdent{
        .elf64 = byte(4) == 2,  // EI_CLASS: ELFCLASS64
        .big_endian = big,
        .machine = big ? (byte(18) << 8U) | byte(19) : (byte(19) << 8U) | byte(18)};
}

const std::optional<ElfIdent>& host_elf()
{
    static const auto host = elf_ident("/proc/self/exe");
    return host;
}

const std::string& program()
{
    return command.back();
}

// Built for a machine other than the one the tests run on, and so run
// through an emulator.
bool foreign(const std::optional<ElfIdent>& ident)
{
    const auto& host = host_elf();
    return ident.has_value() && host.has_value() && *ident != *host;
}

process::Spec spec()
{
    process::Spec s;
    s.command = command;
    return s;
}

// What every run that can write must show, and nothing more.
void expect_value(const process::Result& r)
{
    EXPECT_TRUE(r.exited(0)) << "a " << r.describe();
    EXPECT_EQ(r.out, "0.12");
    EXPECT_EQ(r.err, "");
}

template <typename Case>
std::string case_name(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// --- Arguments: every one is ignored, whatever it holds. ---

struct ArgumentsCase {
    std::string name;
    std::vector<std::string> args;

    friend std::ostream& operator<<(std::ostream& os, const ArgumentsCase& c) { return os << c.name; }
};

class Arguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(Arguments, AreIgnored)
{
    auto s = spec();
    s.args = GetParam().args;
    expect_value(process::run(s));
}

INSTANTIATE_TEST_SUITE_P(
    Lists,
    Arguments,
    testing::Values(
        ArgumentsCase{"none", {}},
        ArgumentsCase{"help", {"--help"}},
        ArgumentsCase{"version", {"--version"}},
        ArgumentsCase{"options", {"-h", "-n", "--", "-", "--precision=5", "-o", "/dev/null"}},
        ArgumentsCase{"empty_strings", {"", "", ""}},
        ArgumentsCase{"not_utf8", {"\xff\xfe", "\xc3\x28", "\x80", "caf\xe9"}},
        ArgumentsCase{"format_directives", {"%s%s%s%n", "%.99f", "%m"}},
        ArgumentsCase{"control_bytes", {"\n", "\t\r", "\x1b[2J", "\x7f"}},
        ArgumentsCase{"very_many", std::vector<std::string>(100000, "0.124")},
        // The longest one argument Linux accepts (MAX_ARG_STRLEN less the NUL).
        ArgumentsCase{"very_long", {std::string((128 * 1024) - 1, 'x')}}),
    case_name<ArgumentsCase>);

TEST(ArgumentsEdge, EmptyArgvChangesNothing)
{
    if (wrapped()) {
        GTEST_SKIP() << "SKIPPED: an empty argv cannot pass through the wrapper " << command.front();
    }
    auto s = spec();
    s.omit_argv0 = true;
    expect_value(process::run(s));
}

// --- Environment: nothing is read from it; above all no locale. ---

TEST(Environment, EmptyChangesNothing)
{
    auto s = spec();
    s.env = std::vector<std::string>{};
    expect_value(process::run(s));
}

struct LocaleCase {
    std::string name;
    std::string variable;  // NAME=, to which the locale's name is appended

    friend std::ostream& operator<<(std::ostream& os, const LocaleCase& c) { return os << c.name; }
};

// A German locale, compiled into a directory of the test's own through
// LOCPATH: the machine need not have it installed, and nothing is left behind.
// It is compiled in the byte order of the program under test, which loads it.
class CommaLocale : public testing::TestWithParam<LocaleCase> {
public:
    static constexpr const char* locale = "de_DE.UTF-8";

    static void SetUpTestSuite()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "a-locale.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = "cannot make a temporary directory: " + std::string(std::strerror(errno));
            return;
        }
        dir_ = pattern;
        const auto ident = elf_ident(program());
        const auto& host = host_elf();
        const bool big_endian = ident ? ident->big_endian : host && host->big_endian;
        const std::string localedef = process::find_in_path("localedef");
        if (localedef.empty()) {
            missing_ = "localedef is not on PATH (Debian: libc-bin)";
            return;
        }
        process::Spec s;
        s.command = {localedef};
        s.args = {big_endian ? "--big-endian" : "--little-endian", "-i", "de_DE", "-f", "UTF-8", dir_ + "/" + locale};
        const auto r = process::run(s);
        // localedef exits 1 for mere warnings; what counts is that it wrote the locale.
        if (!std::filesystem::exists(dir_ + "/" + locale + "/LC_NUMERIC")) {
            missing_ = "no comma-decimal locale to test with (Debian: locales): localedef -i de_DE -f UTF-8 " +
                       r.describe() + ": " + r.err;
        }
    }

    static void TearDownTestSuite()
    {
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }

protected:
    void SetUp() override
    {
        ASSERT_EQ(error_, "");
        if (!missing_.empty()) {
            SKIP_FOR_LACK_OF(missing_);
        }
    }

    [[nodiscard]] static std::vector<std::string> environment()
    {
        return {"LOCPATH=" + dir_, GetParam().variable + locale};
    }

private:
    static inline std::string dir_;
    static inline std::string error_;
    static inline std::string missing_;
};

// The locale probe must be built for the program's machine: a host's C
// library proves nothing about a target's. It runs through the wrapper only
// when it needs the emulator; with none, a probe built for another machine
// runs as the program does, where the kernel takes both (x32 on x86-64).
void probe_command(std::vector<std::string>& probe)
{
    const auto program_ident = elf_ident(program());
    const auto probe_ident = elf_ident(locale_probe);
    if (!probe_ident) {
        FAIL() << locale_probe << " is not an ELF program";
    }
    if (program_ident && *probe_ident != *program_ident) {
        FAIL() << "the locale probe " << locale_probe << " is built for " << *probe_ident << ", " << program()
               << " for " << *program_ident << "; give one built for the program's machine with --locale-probe";
    }
    if (foreign(probe_ident) && wrapped()) {
        probe.assign(command.begin(), command.end() - 1);
    }
    probe.push_back(locale_probe);
}

TEST_P(CommaLocale, KeepsTheFullStop)
{
    // First the premise: in this very environment a program that selects the
    // locale writes a comma. Without that the check below would prove nothing.
    process::Spec probe;
    ASSERT_NO_FATAL_FAILURE(probe_command(probe.command));
    probe.env = environment();
    const auto p = process::run(probe);
    ASSERT_TRUE(p.exited(0)) << "the locale probe " << p.describe() << ": " << p.err;
    ASSERT_EQ(p.out, "0,12") << "this locale does not format with a comma";

    auto s = spec();
    s.env = environment();
    expect_value(process::run(s));
}

INSTANTIATE_TEST_SUITE_P(
    Variables,
    CommaLocale,
    testing::Values(
        LocaleCase{"LC_ALL", "LC_ALL="}, LocaleCase{"LANG", "LANG="}, LocaleCase{"LC_NUMERIC", "LC_NUMERIC="}),
    case_name<LocaleCase>);

// --- Standard input: never read, so nothing there can hold the program up. ---

struct InputCase {
    std::string name;
    Input in;

    friend std::ostream& operator<<(std::ostream& os, const InputCase& c) { return os << c.name; }
};

class StandardInput : public testing::TestWithParam<InputCase> {};

TEST_P(StandardInput, IsNeverRead)
{
    auto s = spec();
    s.in = GetParam().in;
    expect_value(process::run(s));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds,
    StandardInput,
    testing::Values(
        InputCase{"empty", Input::empty},
        InputCase{"closed", Input::closed},
        InputCase{"terminal", Input::terminal},
        InputCase{"silent_pipe", Input::silent_pipe}),
    case_name<InputCase>);

// --- Standard output: the same four bytes wherever they go. ---

struct OutputCase {
    std::string name;
    Output out;

    friend std::ostream& operator<<(std::ostream& os, const OutputCase& c) { return os << c.name; }
};

class StandardOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(StandardOutput, GetsExactlyTheFourBytes)
{
    auto s = spec();
    s.out = GetParam().out;
    expect_value(process::run(s));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds,
    StandardOutput,
    testing::Values(
        OutputCase{"pipe", Output::pipe}, OutputCase{"file", Output::file}, OutputCase{"terminal", Output::terminal}),
    case_name<OutputCase>);

// --- Write failures: reported on standard error, with status 1. ---

struct FailureCase {
    std::string name;
    Output out;
    bool ignore_sigpipe;
    std::string reason;

    friend std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.name; }
};

class WriteFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(WriteFailure, IsReported)
{
    auto s = spec();
    s.out = GetParam().out;
    s.ignore_sigpipe = GetParam().ignore_sigpipe;
    const auto r = process::run(s);
    EXPECT_TRUE(r.exited(1)) << "a " << r.describe();
    EXPECT_EQ(r.err, "a: write error: " + GetParam().reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds,
    WriteFailure,
    testing::Values(
        FailureCase{"dev_full", Output::full, false, "No space left on device"},
        FailureCase{"closed", Output::closed, false, "Bad file descriptor"},
        FailureCase{"read_only", Output::read_only, false, "Bad file descriptor"},
        FailureCase{"broken_pipe_sigpipe_ignored", Output::widowed_pipe, true, "Broken pipe"}),
    case_name<FailureCase>);

// A caller may ask for stdout unbuffered; the output is lost all the same,
// and must be reported all the same.
TEST(WriteFailureEdge, UnbufferedIsReported)
{
    if (const auto ident = elf_ident(program()); ident && foreign(ident)) {
        GTEST_SKIP() << "SKIPPED: stdbuf preloads a library built for this machine, which cannot go into " << program()
                     << ", built for " << *ident;
    }
    const std::string stdbuf = process::find_in_path("stdbuf");
    if (stdbuf.empty()) {
        SKIP_FOR_LACK_OF("stdbuf is not on PATH (Debian: coreutils)");
    }
    auto s = spec();
    s.command.insert(s.command.begin(), {stdbuf, "-o0"});
#ifdef A_SANITIZED
    // stdbuf preloads its library ahead of the sanitizer's runtime, an order
    // ASan refuses unless told that it is meant.
    s.env = process::inherited_environment();
    s.env->emplace_back("ASAN_OPTIONS=verify_asan_link_order=0");
#endif
    s.out = Output::full;
    const auto r = process::run(s);
    EXPECT_TRUE(r.exited(1)) << "a " << r.describe();
    EXPECT_EQ(r.err, "a: write error: No space left on device\n");
}

// When even the diagnostic cannot be written, the status alone tells.
class DiagnosticLost : public testing::TestWithParam<OutputCase> {};

TEST_P(DiagnosticLost, StatusStillTells)
{
    if (GetParam().out == Output::closed && wrapped()) {
        GTEST_SKIP() << "SKIPPED: under the wrapper " << command.front() << ", descriptor 2 is not the program's alone";
    }
    auto s = spec();
    s.out = Output::full;
    s.err = GetParam().out;
    const auto r = process::run(s);
    EXPECT_TRUE(r.exited(1)) << "a " << r.describe();
}

INSTANTIATE_TEST_SUITE_P(
    StandardError,
    DiagnosticLost,
    testing::Values(OutputCase{"closed", Output::closed}, OutputCase{"dev_full", Output::full}),
    case_name<OutputCase>);

// A pipeline whose reader has gone ends the writer by SIGPIPE, silently,
// as shells expect.
TEST(WriteFailureEdge, BrokenPipeEndsByDefaultSigpipe)
{
    auto s = spec();
    s.out = Output::widowed_pipe;
    const auto r = process::run(s);
    EXPECT_TRUE(r.killed_by(SIGPIPE)) << "a " << r.describe();
    EXPECT_EQ(r.err, "");
}

// --- Stack: a needs no more of it than the least a dynamically linked
// program needs, so that a small limit never ends a where others run. ---

// With address-space randomisation off, the stack a start-up needs is the
// same on every run, so the smallest limit under which a program still runs
// is exact: 0 if none up to a generous bound does.
std::size_t smallest_stack_kib(const std::string& path, bool writes_value)
{
    for (std::size_t kib = 4; kib <= 256; ++kib) {
        process::Spec s;
        s.command = {path};
        s.env = std::vector<std::string>{};
        s.stack_limit = kib * 1024;
        s.fixed_layout = true;
        const auto r = process::run(s);
        if (r.exited(0) && (!writes_value || r.out == "0.12")) {
            return kib;
        }
    }
    return 0;
}

// a and true, started through links of the same name length: the kernel puts
// a program's path on its stack twice (argv[0] and AT_EXECFN).
class Stack : public testing::Test {
protected:
    void SetUp() override
    {
        if (wrapped()) {
            GTEST_SKIP() << "SKIPPED: under the wrapper " << command.front() << " the stack is the wrapper's";
        }
#ifdef A_SANITIZED
        GTEST_SKIP() << "SKIPPED: the sanitizers' runtime needs a stack of its own";
#endif
        true_ = process::find_in_path("true");
        if (true_.empty()) {
            SKIP_FOR_LACK_OF("true is not on PATH (Debian: coreutils)");
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "a-stack.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        dir_ = pattern;
        std::filesystem::create_symlink(std::filesystem::absolute(program()), dir_ / "a");
        std::filesystem::create_symlink(true_, dir_ / "t");

        process::Spec fixed;
        fixed.command = {(dir_ / "t").string()};
        fixed.fixed_layout = true;
        const auto premise = process::run(fixed);
        if (premise.exited(process::exec_failed_status) && premise.err.find("personality") != std::string::npos) {
            SKIP_FOR_LACK_OF("this system does not let a process turn address-space randomisation off: " + premise.err);
        }
    }

    void TearDown() override
    {
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }

    std::string true_;
    std::filesystem::path dir_;
};

TEST_F(Stack, NeedsNoMoreThanTrue)
{
    const std::size_t floor = smallest_stack_kib((dir_ / "t").string(), false);
    const std::size_t need = smallest_stack_kib((dir_ / "a").string(), true);
    ASSERT_NE(floor, 0U) << true_ << " did not run under any stack limit up to 256 KiB";
    EXPECT_NE(need, 0U) << "a did not run under any stack limit up to 256 KiB";
    EXPECT_LE(need, floor) << "a needs a stack limit of " << need << " KiB, " << true_ << " " << floor << " KiB";
}

// Says in one line why the program cannot be run, or nothing.
std::string why_not_runnable(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error) {
        return error.message();
    }
    if (!std::filesystem::is_regular_file(status)) {
        return "not a regular file";
    }
    if (::access(path.c_str(), X_OK) != 0) {
        return std::strerror(errno);
    }
    return {};
}

// GoogleTest prints its help, and runs nothing, for --help and for any
// --gtest_ option it does not know, and leaves them in argv. (Some releases
// take -h and -? as well; those are not counted on.)
bool asks_for_help(std::string_view arg)
{
    if (arg == "--help") {
        return true;
    }
    for (const std::string_view prefix : {"--", "-", "/"}) {
        if (arg.starts_with(prefix)) {
            const std::string_view flag = arg.substr(prefix.size());
            return !flag.starts_with("gtest_internal_") && (flag.starts_with("gtest_") || flag.starts_with("gtest-"));
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (std::any_of(argv + 1, argv + argc, asks_for_help)) {
        return RUN_ALL_TESTS();
    }
    int first = 1;
    constexpr std::string_view probe_option = "--locale-probe=";
    if (first < argc && std::string_view(argv[first]).starts_with(probe_option)) {
        locale_probe = std::string_view(argv[first]).substr(probe_option.size());
        ++first;
    }
    command.assign(argv + first, argv + argc);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    if (command.empty()) {
        static_cast<void>(std::fprintf(
            stderr, "usage: %s [GoogleTest options] [--locale-probe=PROBE] [WRAPPER ...] PROGRAM\n", argv[0]));
        return 2;
    }
    // Otherwise every case would fail, each for a reason that hides this one.
    if (wrapped() && command.front().find('/') == std::string::npos && process::find_in_path(command.front()).empty()) {
        static_cast<void>(
            std::fprintf(stderr, "%s: cannot run %s: not found on PATH\n", argv[0], command.front().c_str()));
        return 2;
    }
    for (const std::string& path : {program(), locale_probe}) {
        const std::string why = why_not_runnable(path);
        if (!why.empty()) {
            static_cast<void>(std::fprintf(stderr, "%s: cannot run %s: %s\n", argv[0], path.c_str(), why.c_str()));
            return 2;
        }
    }
    return RUN_ALL_TESTS();
}
