// Black-box tests of a: each case starts the built program with its own
// arguments, environment, standard streams and SIGPIPE disposition, and checks
// the exact bytes on standard output and standard error and how it ended.
//
// Usage: a_test [GoogleTest options] [WRAPPER ...] PROGRAM

#include "process.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using process::Input;
using process::Output;

std::vector<std::string> command;  // from the command line: any wrapper, then the program

// Run through valgrind or the like rather than directly.
bool wrapped()
{
    return command.size() > 1;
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
        ArgumentsCase{"very_long", {std::string(128 * 1024 - 1, 'x')}}),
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
class CommaLocale : public testing::TestWithParam<LocaleCase> {
public:
    static constexpr const char* locale = "de_DE.UTF-8";

    static void SetUpTestSuite()
    {
        const std::string localedef = process::find_in_path("localedef");
        if (localedef.empty()) {
            unavailable_ = "localedef is not on PATH (Debian: locales)";
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "a-locale.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            unavailable_ = "cannot make a temporary directory";
            return;
        }
        dir_ = pattern;
        process::Spec s;
        s.command = {localedef};
        s.args = {"-i", "de_DE", "-f", "UTF-8", dir_ + "/" + locale};
        const auto r = process::run(s);
        // localedef exits 1 for mere warnings; what counts is that it wrote the locale.
        if (!std::filesystem::exists(dir_ + "/" + locale + "/LC_NUMERIC")) {
            unavailable_ = "localedef -i de_DE -f UTF-8 " + r.describe() + ": " + r.err;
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
        if (!unavailable_.empty()) {
            GTEST_SKIP() << "SKIPPED: no comma-decimal locale to test with: " << unavailable_;
        }
    }

    [[nodiscard]] static std::vector<std::string> environment()
    {
        return {"LOCPATH=" + dir_, GetParam().variable + locale};
    }

private:
    static inline std::string dir_;
    static inline std::string unavailable_;
};

TEST_P(CommaLocale, KeepsTheFullStop)
{
    // First the premise: in this very environment a program that selects the
    // locale writes a comma. Without that the check below would prove nothing.
    process::Spec probe;
    probe.command = {A_LOCALE_PROBE};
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
    const std::string stdbuf = process::find_in_path("stdbuf");
    if (stdbuf.empty()) {
        GTEST_SKIP() << "SKIPPED: stdbuf is not on PATH (Debian: coreutils)";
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
        GTEST_SKIP() << "SKIPPED: the wrapper " << command.front() << " needs standard error for itself";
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

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    command.assign(argv + 1, argv + argc);
    if (command.empty() && !GTEST_FLAG_GET(list_tests)) {
        static_cast<void>(std::fprintf(stderr, "usage: %s [GoogleTest options] [WRAPPER ...] PROGRAM\n", argv[0]));
        return 2;
    }
    return RUN_ALL_TESTS();
}
