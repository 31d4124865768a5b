// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// Black-box tests of a: each case starts the built program with its own
// arguments, environment, standard streams, stack limit and SIGPIPE
// disposition, and checks the exact bytes on standard output and standard
// error and how it ended.
//
// Usage: a_test, then what follows, which a_test prints when it is given
// no program:
constexpr const char* usage =
    "[GoogleTest options] [--libc-probe=PROBE] [--german-locale=DIR] [--stack-kib=N] [WRAPPER ...] PROGRAM";
//
// WRAPPER is valgrind, say, or the emulator that runs a program built for
// another machine; PROBE is tests/libc_probe.cpp built for the program's
// machine and C library. DIR holds the German locale that the locale cases
// need, as tests/german_locale.sh compiles it for PROGRAM. N is the stack
// limit in KiB that the build states its program needs for a start as users
// make it; the Stack cases say what that takes.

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
#include <numeric>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using process::Input;
using process::Output;

// What a writes, byte for byte, and the fixed part of the line it writes to
// standard error when it cannot: the C library's reason and a newline follow.
// cmake/facts.cmake states both, for every check.
constexpr std::string_view a_output = A_OUTPUT;
constexpr std::string_view a_diagnostic_prefix = A_DIAGNOSTIC_PREFIX;

std::vector<std::string> command;  // from the command line: any wrapper, then the program
std::string libc_probe = A_LIBC_PROBE;
std::string german_locale_dir;     // the directory that holds the German locale
std::size_t stated_stack_kib = 0;  // the stack limit the build states a needs, in KiB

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

// A macro, since GTEST_SKIP and FAIL must return from the test itself.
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

process::Invocation invocation()
{
    process::Invocation s;
    s.command = command;
    return s;
}

// What every run that can write must show, and nothing more.
void expect_value(const process::Result& r)
{
    EXPECT_TRUE(r.exited(0)) << "a " << r.describe();
    EXPECT_EQ(r.out, a_output);
    EXPECT_EQ(r.err, "");
}

// A row of a table of cases: its name, which ends the case's name
// (Suite/Suite.Test/name) and is all that GoogleTest prints of it, and what
// the case is given.
template <typename Data>
struct Row {
    std::string name;
    Data data;

    friend std::ostream& operator<<(std::ostream& os, const Row& row) { return os << row.name; }
};

// Every table's name generator: a case is named after its row.
constexpr auto row_name = [](const auto& info) { return info.param.name; };

// --- Arguments: every one is ignored, whatever it holds. ---

// A row's data: the arguments.
class Arguments : public testing::TestWithParam<Row<std::vector<std::string>>> {};

TEST_P(Arguments, AreIgnored)
{
    auto s = invocation();
    s.args = GetParam().data;
    expect_value(process::run(s));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments,
    Arguments,
    testing::ValuesIn(std::vector<Row<std::vector<std::string>>>{
        {"none", {}},
        // What users try first, each alone: a program that looked at its
        // first argument would answer one of these.
        {"help", {"--help"}},
        {"short_help", {"-h"}},
        {"version", {"--version"}},
        {"short_version", {"-V"}},
        {"standard_input", {"-"}},
        {"end_of_options", {"--"}},
        {"no_newline", {"-n"}},
        {"escapes", {"-e"}},
        {"two", {"%.3f", "0.5"}},
        {"options", {"-h", "-n", "--", "-", "--precision=5", "-o", "/dev/null"}},
        {"empty_strings", {"", "", ""}},
        {"not_utf8", {"\xff\xfe", "\xc3\x28", "\x80", "caf\xe9"}},
        {"format_directives", {"%s%s%s%n", "%.99f", "%m"}},
        {"control_bytes", {"\n", "\t\r", "\x1b[2J", "\x7f"}},
        {"very_many", std::vector<std::string>(100000, "0.124")},
        // The longest one argument Linux accepts (MAX_ARG_STRLEN less the NUL).
        {"very_long", {std::string((128 * 1024) - 1, 'x')}},
    }),
    row_name);

TEST(ArgumentsEdge, EmptyArgvChangesNothing)
{
    if (wrapped()) {
        GTEST_SKIP() << "SKIPPED: an empty argv cannot pass through the wrapper " << command.front();
    }
    // The premise: started so, a program sees argc 0. Since Linux 5.18 the
    // kernel gives it one empty argument instead, which the next case covers.
    process::Invocation probe;
    probe.command = {libc_probe};
    probe.omit_argv0 = true;
    const auto p = process::run(probe);
    ASSERT_TRUE(p.exited(0)) << "the probe " << p.describe() << ": " << p.err;
    if (p.out == "1") {
        GTEST_SKIP() << "SKIPPED: by design: this kernel starts a program given an empty argv with argc 1 and an empty "
                        "argv[0] (Linux 5.18 and later), so argc 0 cannot happen here";
    }
    ASSERT_EQ(p.out, "0") << "the probe, started with an empty argv, wrote its argc";

    auto s = invocation();
    s.omit_argv0 = true;
    expect_value(process::run(s));
}

TEST(ArgumentsEdge, EmptyArgv0ChangesNothing)
{
    if (wrapped()) {
        GTEST_SKIP() << "SKIPPED: argv[0] is the wrapper's, " << command.front();
    }
    auto s = invocation();
    s.argv0 = "";
    expect_value(process::run(s));
}

// --- Environment: nothing is read from it; above all no locale. ---

// A row's data: the environment a is started with.
struct GivenEnvironment {
    bool inherit;  // the test's own environment, with the variables added
    std::vector<std::string> variables;
};

class Environment : public testing::TestWithParam<Row<GivenEnvironment>> {};

TEST_P(Environment, ChangesNothing)
{
    const GivenEnvironment& row = GetParam().data;
    auto s = invocation();
    s.env = row.inherit ? process::inherited_environment() : std::vector<std::string>{};
    for (const auto& variable : row.variables) {
        // In place of the inherited one: getenv would find that first.
        const auto name = variable.substr(0, variable.find('=') + 1);
        std::erase_if(*s.env, [&name](const std::string& v) { return v.starts_with(name); });
        s.env->push_back(variable);
    }
    expect_value(process::run(s));
}

INSTANTIATE_TEST_SUITE_P(
    Environment,
    Environment,
    testing::ValuesIn(std::vector<Row<GivenEnvironment>>{
        {"empty", {false, {}}},
        {"posixly_correct", {true, {"POSIXLY_CORRECT=1"}}},
        {"dumb_terminal", {true, {"TERM=dumb", "COLUMNS=1", "LINES=1"}}},
        {"language", {true, {"LANGUAGE=de:fr"}}},
        // The longest one variable Linux accepts (MAX_ARG_STRLEN with its NUL).
        {"very_long", {true, {"A=" + std::string((128 * 1024) - 3, 'x')}}},
    }),
    row_name);

// The German locale, which the locale cases load through LOCPATH, so that
// the machine need not have it installed. tests/german_locale.sh compiles
// it, in the byte order of the program that loads it, into the directory
// that --german-locale names; localedef takes seconds, so ctest runs the
// script once for a whole run, as the fixture these cases require.
constexpr const char* german_locale = "de_DE.UTF-8";

// Why the locale cases cannot load the locale, or nothing: the script says
// why it could not compile it, and this what to run.
std::string german_locale_missing()
{
    if (german_locale_dir.empty()) {
        return std::string("the German locale: no --german-locale=DIR was given; tests/german_locale.sh ") + program() +
               " DIR compiles it into DIR";
    }
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(german_locale_dir) / german_locale / "LC_NUMERIC", error)) {
        return "the German locale: " + german_locale_dir + " holds no " + german_locale + "; tests/german_locale.sh " +
               program() + " " + german_locale_dir + " compiles it there, or says what this machine lacks for it";
    }
    return {};
}

// The probe must be built for the program's machine and C library: a host's
// C library proves nothing about a target's. It runs through the wrapper
// only when it needs the emulator; with none, a probe built for another
// machine runs as the program does, where the kernel takes both (x32 on
// x86-64). Says why the probe cannot stand for the program, or nothing.
std::string probe_command(std::vector<std::string>& probe)
{
    const auto program_ident = elf_ident(program());
    const auto probe_ident = elf_ident(libc_probe);
    if (!probe_ident) {
        return libc_probe + " is not an ELF program";
    }
    if (program_ident && *probe_ident != *program_ident) {
        std::ostringstream why;
        why << "the probe " << libc_probe << " is built for " << *probe_ident << ", " << program() << " for "
            << *program_ident << "; give one built for the program's machine with --libc-probe";
        return why.str();
    }
    if (foreign(probe_ident) && wrapped()) {
        probe.assign(command.begin(), command.end() - 1);
    }
    probe.push_back(libc_probe);
    return {};
}

// Sets out to what the probe writes, asked ARGS in the environment ENV; says
// why it could not, or nothing.
std::string ask_probe(const std::vector<std::string>& args, const std::vector<std::string>& env, std::string& out)
{
    process::Invocation probe;
    if (auto why = probe_command(probe.command); !why.empty()) {
        return why;
    }
    probe.args = args;
    probe.env = env;
    const auto p = process::run(probe);
    if (!p.exited(0)) {
        return "the probe " + p.describe() + ": " + p.err;
    }
    out = p.out;
    return {};
}

// The program's C library, as the probe built against it says: glibc, or
// musl, which has neither a locale that writes a comma nor messages in
// another language.
const std::string& libc_name()
{
    static const std::string name = [] {
        std::string out;
        const auto why = ask_probe({"name"}, {}, out);
        return why.empty() ? out : "(unknown: " + why + ")";
    }();
    return name;
}

bool libc_is_glibc()
{
    return libc_name() == "glibc";
}

// What a writes for a write that fails with the error named ERROR: its
// name, and the C library's own text for it, in the C locale, as the probe
// built against that C library writes it. By name, since the numbers differ
// between machines (EAGAIN is 35 on alpha).
void expect_diagnostic(const process::Result& r, const std::string& error)
{
    std::string reason;
    ASSERT_EQ(ask_probe({"message", error}, {}, reason), "");
    EXPECT_TRUE(r.exited(1)) << "a " << r.describe();
    EXPECT_EQ(r.err, std::string(a_diagnostic_prefix) + reason + "\n");
}

// Under the German locale, each case first proves its premise with the
// probe, which selects the locale as a must not: without that, a's output
// would prove nothing. Where the C library has no German, the premise cannot
// hold, by design.
// A row's data: the variable that names the locale, as NAME=.
class InGermanLocale : public testing::TestWithParam<Row<std::string>> {
protected:
    void SetUp() override
    {
        if (const std::string missing = german_locale_missing(); !missing.empty()) {
            SKIP_FOR_LACK_OF(missing);
        }
    }

    [[nodiscard]] static std::vector<std::string> environment()
    {
        return {"LOCPATH=" + german_locale_dir, GetParam().data + german_locale};
    }
};

// The decimal point stays a full stop whatever locale the environment names.
class CommaLocale : public InGermanLocale {};

TEST_P(CommaLocale, KeepsTheFullStop)
{
    // What a would write under the locale if it honoured it.
    std::string comma(a_output);
    const auto point = comma.find('.');
    ASSERT_NE(point, std::string::npos) << "the output " << a_output << " has no full stop for a locale to change";
    comma[point] = ',';

    std::string number;
    ASSERT_EQ(ask_probe({"number", std::string(a_output)}, environment(), number), "");
    if (number != comma && !libc_is_glibc()) {
        GTEST_SKIP() << "SKIPPED: by design: " << libc_name() << " writes " << number
                     << " under every locale, so no locale can tell here";
    }
    ASSERT_EQ(number, comma) << "this locale does not format with a comma";

    auto s = invocation();
    s.env = environment();
    expect_value(process::run(s));
}

INSTANTIATE_TEST_SUITE_P(
    CommaLocale,
    CommaLocale,
    testing::ValuesIn(std::vector<Row<std::string>>{
        {"LC_ALL", "LC_ALL="},
        {"LANG", "LANG="},
        {"LC_NUMERIC", "LC_NUMERIC="},
    }),
    row_name);

// The diagnostic stays in English whatever language the environment names.
class GermanMessages : public InGermanLocale {};

// The C library's text for ENOSPC in the C locale and in ENV; says why the
// probe could not tell, or nothing.
std::string messages(const std::vector<std::string>& env, std::string& english, std::string& translated)
{
    auto why = ask_probe({"message"}, {}, english);
    return why.empty() ? ask_probe({"message"}, env, translated) : why;
}

TEST_P(GermanMessages, StayInEnglish)
{
    std::string english;
    std::string message;
    ASSERT_EQ(messages(environment(), english, message), "");
    if (message == english && !libc_is_glibc()) {
        GTEST_SKIP() << "SKIPPED: by design: " << libc_name() << " has no messages in German here";
    }
    if (message == english) {
        SKIP_FOR_LACK_OF(
            "the C library's German messages (Debian: locales, which brings libc-l10n): ENOSPC reads '" + message +
            "' under this locale");
    }

    auto s = invocation();
    s.env = environment();
    s.out = Output::full;
    ASSERT_NO_FATAL_FAILURE(expect_diagnostic(process::run(s), "ENOSPC")) << "the probe's message: " << message;
}

INSTANTIATE_TEST_SUITE_P(
    GermanMessages,
    GermanMessages,
    testing::ValuesIn(std::vector<Row<std::string>>{
        {"LC_ALL", "LC_ALL="},
        {"LANG", "LANG="},
        {"LC_MESSAGES", "LC_MESSAGES="},
    }),
    row_name);

// --- Standard input: never read, so nothing there can hold the program up. ---

class StandardInput : public testing::TestWithParam<Row<Input>> {};

TEST_P(StandardInput, IsNeverRead)
{
    auto s = invocation();
    s.in = GetParam().data;
    expect_value(process::run(s));
}

INSTANTIATE_TEST_SUITE_P(
    StandardInput,
    StandardInput,
    testing::ValuesIn(std::vector<Row<Input>>{
        {"empty", Input::empty},
        {"closed", Input::closed},
        {"terminal", Input::terminal},
        {"silent_pipe", Input::silent_pipe},
    }),
    row_name);

// --- Standard output: the same four bytes wherever they go. ---

class StandardOutput : public testing::TestWithParam<Row<Output>> {};

TEST_P(StandardOutput, GetsExactlyTheFourBytes)
{
    auto s = invocation();
    s.out = GetParam().data;
    expect_value(process::run(s));
}

INSTANTIATE_TEST_SUITE_P(
    StandardOutput,
    StandardOutput,
    testing::ValuesIn(std::vector<Row<Output>>{
        {"pipe", Output::pipe},
        {"file", Output::file},
        {"terminal", Output::terminal},
        {"socket", Output::records},
    }),
    row_name);

// stdbuf sets stdout's buffering from a library that it preloads into the
// program, so it works only for a program built for this machine. An empty
// OPTION leaves the program as it starts. Called from a fixture's SetUp, so
// that a skip or a failure here ends the case.
void use_stdbuf(process::Invocation& s, const std::string& option)
{
    if (option.empty()) {
        return;
    }
    if (const auto ident = elf_ident(program()); ident && foreign(ident)) {
        GTEST_SKIP() << "SKIPPED: stdbuf preloads a library built for this machine, which cannot go into " << program()
                     << ", built for " << *ident;
    }
    const std::string stdbuf = process::find_in_path("stdbuf");
    if (stdbuf.empty()) {
        SKIP_FOR_LACK_OF("stdbuf is not on PATH (Debian: coreutils)");
    }
    s.command.insert(s.command.begin(), {stdbuf, option});
#ifdef A_SANITIZED
    // stdbuf preloads its library ahead of the sanitizer's runtime, an order
    // ASan refuses unless told that it is meant. Joined to any ASAN_OPTIONS
    // the tests were given, whose later options win: a second variable of the
    // name would go unread, since getenv finds the first.
    s.env = process::inherited_environment();
    constexpr std::string_view asan_options = "ASAN_OPTIONS=";
    constexpr std::string_view link_order = "verify_asan_link_order=0";
    const auto given =
        std::ranges::find_if(*s.env, [asan_options](const std::string& v) { return v.starts_with(asan_options); });
    if (given != s.env->end()) {
        given->append(":").append(link_order);
    } else {
        s.env->push_back(std::string(asan_options).append(link_order));
    }
#endif
}

// --- The four bytes leave in one write, whatever buffering the caller
// asked for: a socket that keeps each write as a record tells. ---

// A row's data: stdbuf's option for stdout, or empty for none.
class OneWrite : public testing::TestWithParam<Row<std::string>> {
protected:
    void SetUp() override { use_stdbuf(started_, GetParam().data); }

    process::Invocation started_ = invocation();
};

TEST_P(OneWrite, WhateverTheBuffering)
{
    started_.out = Output::records;
    const auto r = process::run(started_);
    expect_value(r);
    EXPECT_EQ(r.records, std::vector<std::string>{std::string(a_output)});
}

INSTANTIATE_TEST_SUITE_P(
    OneWrite,
    OneWrite,
    testing::ValuesIn(std::vector<Row<std::string>>{
        {"as_started", ""},
        {"unbuffered", "-o0"},
        {"line_buffered", "-oL"},
    }),
    row_name);

// --- Write failures: reported on standard error, with status 1. ---

struct Failure {
    Output out;
    // stdbuf's option for stdout, or empty for none: a caller may ask for
    // stdout unbuffered, and the output is lost and reported all the same.
    std::string stdbuf;
    bool ignore_sigpipe;
    bool failing_close;
    std::string error;      // whose text, in the C library's words, the diagnostic gives
    std::string delivered;  // what reached the reader all the same
};

class WriteFailure : public testing::TestWithParam<Row<Failure>> {
protected:
    void SetUp() override
    {
        const Failure& row = GetParam().data;
        if (row.failing_close && !process::can_fail_close()) {
            GTEST_SKIP() << "SKIPPED: by design: these tests know no seccomp architecture for the machine they run on";
        }
        use_stdbuf(started_, row.stdbuf);
    }

    process::Invocation started_ = invocation();
};

TEST_P(WriteFailure, IsReported)
{
    const Failure& row = GetParam().data;
    started_.out = row.out;
    started_.ignore_sigpipe = row.ignore_sigpipe;
    started_.failing_close = row.failing_close;
    const auto r = process::run(started_);
    ASSERT_NO_FATAL_FAILURE(expect_diagnostic(r, row.error));
    EXPECT_EQ(r.out, row.delivered);
}

INSTANTIATE_TEST_SUITE_P(
    WriteFailure,
    WriteFailure,
    testing::ValuesIn(std::vector<Row<Failure>>{
        {"dev_full", {Output::full, "", false, false, "ENOSPC", ""}},
        {"dev_full_unbuffered", {Output::full, "-o0", false, false, "ENOSPC", ""}},
        {"closed", {Output::closed, "", false, false, "EBADF", ""}},
        {"read_only", {Output::read_only, "", false, false, "EBADF", ""}},
        {"broken_pipe_sigpipe_ignored", {Output::broken_pipe, "", true, false, "EPIPE", ""}},
        {"hung_up_terminal", {Output::hung_up, "", false, false, "EIO", ""}},
        {"full_nonblocking_pipe", {Output::full_pipe, "", false, false, "EAGAIN", ""}},
        // Written, then lost when the descriptor is closed, as NFS can report.
        {"close_fails", {Output::pipe, "", false, true, "EIO", std::string(a_output)}},
    }),
    row_name);

// When even the diagnostic cannot be written, the status alone tells.
// A row's data: where standard error goes.
class WriteFailureDiagnosticLost : public testing::TestWithParam<Row<Output>> {};

TEST_P(WriteFailureDiagnosticLost, StatusStillTells)
{
    if (GetParam().data == Output::closed && wrapped()) {
        GTEST_SKIP() << "SKIPPED: under the wrapper " << command.front() << ", descriptor 2 is not the program's alone";
    }
    auto s = invocation();
    s.out = Output::full;
    s.err = GetParam().data;
    const auto r = process::run(s);
    EXPECT_TRUE(r.exited(1)) << "a " << r.describe();
}

INSTANTIATE_TEST_SUITE_P(
    WriteFailureDiagnosticLost,
    WriteFailureDiagnosticLost,
    testing::ValuesIn(std::vector<Row<Output>>{
        {"closed", Output::closed},
        {"dev_full", Output::full},
    }),
    row_name);

// A pipeline whose reader has gone ends the writer by SIGPIPE, silently,
// as shells expect.
TEST(WriteFailureEdge, BrokenPipeEndsByDefaultSigpipe)
{
    auto s = invocation();
    s.out = Output::broken_pipe;
    const auto r = process::run(s);
    EXPECT_TRUE(r.killed_by(SIGPIPE)) << "a " << r.describe();
    EXPECT_EQ(r.err, "");
}

// --- Signals: a changes no disposition, so the signals that end any
// program end it too, silently, even while it waits on a pipe that nobody
// reads. ---

// A row's data: the signal.
class Signal : public testing::TestWithParam<Row<int>> {};

TEST_P(Signal, EndsAWaitingWrite)
{
    if (!process::can_see_blocked_write()) {
        SKIP_FOR_LACK_OF("/proc/PID/syscall, which tells when a program waits in its write (Linux: "
                         "CONFIG_HAVE_ARCH_TRACEHOOK)");
    }
    auto s = invocation();
    s.out = Output::full_blocking_pipe;
    s.signal_when_blocked = GetParam().data;
    const auto r = process::run(s);
    ASSERT_TRUE(r.signalled) << "a was never seen waiting in its write to the full pipe, so no signal was sent; it "
                             << r.describe();
    EXPECT_TRUE(r.killed_by(GetParam().data)) << "a " << r.describe();
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Signal,
    Signal,
    testing::ValuesIn(std::vector<Row<int>>{
        {"SIGINT", SIGINT},
        {"SIGTERM", SIGTERM},
        {"SIGHUP", SIGHUP},
    }),
    row_name);

// --- Stack: the limit the build states holds as users start a, with
// address-space randomisation on, an ordinary environment and arguments. ---

// A user's start puts more on the stack than an empty one: the environment
// (a login shell's ordinary one is some 2 KiB), the arguments and the
// program's path, which together may take this much.
constexpr std::size_t users_strings = 4096;

// The kernel moves a program's first stack pointer down by a random amount
// below the strings, up to this much; 0 where these tests do not know it.
// x86's arch_align_stack takes up to 8 KiB, and 16 bytes of alignment that
// keep the whole within it; arm64's a page.
std::size_t largest_random_offset()
{
#if defined(__x86_64__) || defined(__i386__)
    return 8192;
#elif defined(__aarch64__)
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
#else
    return 0;
#endif
}

// With address-space randomisation off, the stack a start needs is the
// same on every run, so the smallest limit under which a program still
// runs is exact: 0 if none up to a generous bound does. PAD bytes of
// environment stand in for what a user's start adds, strings and random
// offset alike, since both lie above what the start-up itself uses.
std::size_t smallest_stack_kib(const std::string& path, bool writes_value, std::size_t pad)
{
    const std::string name = "A_TEST_PAD=";
    std::vector<std::string> env;
    if (pad > 0) {
        // The variable's pointer and its NUL are on the stack too.
        env.push_back(name + std::string(pad - name.size() - 1 - sizeof(char*), 'x'));
    }
    for (std::size_t kib = 4; kib <= 256; ++kib) {
        process::Invocation s;
        s.command = {path};
        s.env = env;
        s.stack_limit = kib * 1024;
        s.fixed_layout = true;
        const auto r = process::run(s);
        if (r.exited(0) && (!writes_value || r.out == a_output)) {
            return kib;
        }
    }
    return 0;
}

// An environment as a login shell on Debian gives one, of about 2 KiB.
std::vector<std::string> login_environment()
{
    std::vector<std::string> env = {
        "SHELL=/bin/bash",
        "PWD=/home/someone/src/project",
        "LOGNAME=someone",
        "XDG_SESSION_TYPE=tty",
        "HOME=/home/someone",
        "LANG=en_GB.UTF-8",
        "TERM=xterm-256color",
        "USER=someone",
        "SHLVL=1",
        "XDG_SESSION_ID=3",
        "XDG_RUNTIME_DIR=/run/user/1000",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
        "MAIL=/var/mail/someone",
        "PATH=/home/someone/.local/bin:/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games",
        "OLDPWD=/home/someone",
        "_=/home/someone/.local/bin/a",
    };
    // What a colourful ls adds, to make up the 2 KiB, pointers included.
    const std::size_t size =
        std::accumulate(env.begin(), env.end(), std::size_t{0}, [](std::size_t sum, const auto& v) {
            return sum + v.size() + 1 + sizeof(char*);
        });
    const std::string name = "LS_COLORS=";
    env.push_back(name + std::string(2048 - size - name.size() - 1 - sizeof(char*), ':'));
    return env;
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
        // cppcheck-suppress knownConditionTrueFalse ; false on the machines whose offset is known
        if (largest_random_offset() == 0) {
            GTEST_SKIP() << "SKIPPED: by design: these tests do not know how far this machine's kernel moves the "
                            "first stack pointer at random";
        }
        if (stated_stack_kib == 0) {
            GTEST_FAIL() << "no --stack-kib: the build must state the stack limit a needs";
        }
        true_ = process::find_in_path("true");
        if (true_.empty()) {
            SKIP_FOR_LACK_OF("true is not on PATH (Debian: coreutils)");
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "a-stack.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        dir_ = pattern;
        std::filesystem::create_symlink(std::filesystem::absolute(program()), dir_ / "a");
        std::filesystem::create_symlink(true_, dir_ / "t");

        process::Invocation fixed;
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

// The figure the build states is the least limit that never fails a user's
// start: what the start needs with the environment, arguments and path a
// user gives it, and the kernel's largest random offset, on top. A glibc
// build, which the loader links as it links /bin/true, needs no more than
// /bin/true measured the same way.
TEST_F(Stack, StatedLimitIsWhatUsersNeed)
{
    const std::size_t pad = users_strings + largest_random_offset();
    const std::size_t need = smallest_stack_kib((dir_ / "a").string(), true, 0);
    const std::size_t users = smallest_stack_kib((dir_ / "a").string(), true, pad);
    const std::size_t true_users = smallest_stack_kib((dir_ / "t").string(), false, pad);
    ASSERT_NE(true_users, 0U) << true_ << " did not run under any stack limit up to 256 KiB";
    ASSERT_NE(users, 0U) << "a did not run under any stack limit up to 256 KiB";
    EXPECT_EQ(users, stated_stack_kib) << "a needs a stack limit of " << users << " KiB for a user's start (" << need
                                       << " KiB with an empty environment and a fixed layout); the build states "
                                       << stated_stack_kib << " KiB";
    if (libc_is_glibc()) {
        EXPECT_LE(users, true_users) << "a needs a stack limit of " << users << " KiB, " << true_ << " " << true_users
                                     << " KiB";
    }
}

// The same, shown directly: many starts at the stated limit, with the
// layout random as users have it, a login shell's environment and some
// arguments, and not one may fail.
TEST_F(Stack, StatedLimitHoldsUnderRandomisation)
{
    constexpr int starts = 200;
    int failed = 0;
    std::string first_failure;
    for (int i = 0; i < starts; ++i) {
        process::Invocation s;
        s.command = {(dir_ / "a").string()};
        s.args = {"--help", "some argument", std::string(64, 'x')};
        s.env = login_environment();
        s.stack_limit = stated_stack_kib * 1024;
        const auto r = process::run(s);
        if (!r.exited(0) || r.out != a_output) {
            if (failed++ == 0) {
                first_failure = r.describe();
            }
        }
    }
    EXPECT_EQ(failed, 0) << failed << " of " << starts << " starts failed at the stated limit of " << stated_stack_kib
                         << " KiB; the first " << first_failure;
}

// And the figure is no higher than users need: 4 KiB less, with the strings
// a user's start may carry and the layout random, fails some of many
// starts, the ones the kernel moves furthest down. A figure raised above
// the need, in the build and the documents alike, fails here.
TEST_F(Stack, LessThanTheStatedLimitFailsSome)
{
    if (stated_stack_kib <= 4) {
        GTEST_FAIL() << "a stated stack limit of " << stated_stack_kib << " KiB leaves nothing to take 4 KiB from";
    }
    std::ifstream randomised("/proc/sys/kernel/randomize_va_space");
    int level = 0;
    if (!(randomised >> level) || level == 0) {
        SKIP_FOR_LACK_OF("address-space randomisation is off here (/proc/sys/kernel/randomize_va_space)");
    }
    const std::string name = "A_TEST_PAD=";
    const std::string pad = name + std::string(users_strings - name.size() - 1 - sizeof(char*), 'x');
    constexpr int starts = 1000;
    int failed = 0;
    for (int i = 0; i < starts; ++i) {
        process::Invocation s;
        s.command = {(dir_ / "a").string()};
        s.env = {pad};
        s.stack_limit = (stated_stack_kib - 4) * 1024;
        const auto r = process::run(s);
        if (!r.exited(0) || r.out != a_output) {
            ++failed;
        }
    }
    EXPECT_GT(failed, 0) << "all " << starts << " starts ran at " << stated_stack_kib - 4
                         << " KiB, 4 KiB below the stated limit of " << stated_stack_kib << " KiB";
}

std::string joined(const std::vector<std::string>& words)
{
    std::string line;
    for (const auto& word : words) {
        line += (line.empty() ? "" : " ") + word;
    }
    return line;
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
    constexpr std::string_view probe_option = "--libc-probe=";
    constexpr std::string_view locale_option = "--german-locale=";
    constexpr std::string_view stack_option = "--stack-kib=";
    for (; first < argc; ++first) {
        const std::string_view arg = argv[first];
        if (arg.starts_with(probe_option)) {
            libc_probe = arg.substr(probe_option.size());
        } else if (arg.starts_with(locale_option)) {
            german_locale_dir = arg.substr(locale_option.size());
        } else if (arg.starts_with(stack_option)) {
            const std::string kib(arg.substr(stack_option.size()));
            char* end = nullptr;
            stated_stack_kib = std::strtoul(kib.c_str(), &end, 10);
            if (kib.empty() || *end != '\0' || stated_stack_kib == 0) {
                static_cast<void>(std::fprintf(stderr, "%s: %s takes a number of KiB\n", argv[0], argv[first]));
                return 2;
            }
        } else {
            break;
        }
    }
    command.assign(argv + first, argv + argc);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    if (command.empty()) {
        static_cast<void>(std::fprintf(stderr, "usage: %s %s\n", argv[0], usage));
        return 2;
    }
    // Otherwise every case would fail, each for a reason that hides this one.
    if (wrapped() && command.front().find('/') == std::string::npos && process::find_in_path(command.front()).empty()) {
        static_cast<void>(
            std::fprintf(stderr, "%s: cannot run %s: not found on PATH\n", argv[0], command.front().c_str()));
        return 2;
    }
    for (const std::string& path : {program(), libc_probe}) {
        const std::string why = why_not_runnable(path);
        if (!why.empty()) {
            static_cast<void>(std::fprintf(stderr, "%s: cannot run %s: %s\n", argv[0], path.c_str(), why.c_str()));
            return 2;
        }
    }
    // Once as a user would: a wrapper that cannot run the program (the wrong
    // emulator, say) would otherwise fail every case, each for a reason
    // that hides this one.
    process::Invocation once;
    once.command = command;
    const auto r = process::run(once);
    if (!r.exited(0) || r.out != a_output) {
        const std::string said = r.err.substr(0, r.err.find('\n'));
        static_cast<void>(std::fprintf(
            stderr,
            "%s: cannot run %s as the program under test: it %s and wrote \"%s\"%s%s\n",
            argv[0],
            joined(command).c_str(),
            r.describe().c_str(),
            r.out.c_str(),
            said.empty() ? "" : "; it said: ",
            said.c_str()));
        return 2;
    }
    return RUN_ALL_TESTS();
}
