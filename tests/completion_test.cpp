// SPDX-License-Identifier: MIT
// What optscan_completion promises whatever the shell does with its
// script: nothing written for a shell it does not know or a name no shell
// can take, and -1 when the stream fails.  The scripts themselves are run in their shells by
// completion/run.sh.

#include <optscan/getopt.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

const option table[] = {
    {"verbose", no_argument, nullptr, 'v'},
    {"output", required_argument, nullptr, 'o'},
    {nullptr, 0, nullptr, 0},
};
const optscan_doc docs[] = {
    {"-v", nullptr, nullptr, "say more"},
    {"-o", "FILE", nullptr, "write to FILE"},
    {nullptr, nullptr, nullptr, nullptr},
};

// What one call writes to a file of its own, and what it returns.
struct written {
    int result;
    std::string text;
};

written complete(const char *shell, const char *prog, const char *optstring = "vo:",
                 const option *longopts = table, const optscan_doc *d = docs)
{
    std::FILE *f = std::tmpfile();
    if (f == nullptr)
        return {-2, "no temporary file"};
    written w{optscan_completion(f, shell, prog, optstring, longopts, d), ""};
    std::rewind(f);
    for (int c; (c = std::getc(f)) != EOF;)
        w.text += static_cast<char>(c);
    std::fclose(f);
    return w;
}

TEST(Completion, ShellsAndNames)
{
    struct row {
        const char *shell, *prog;
        int result;                  // -1: nothing written
        const char *shown = nullptr; // how the script names it, if not as prog
    };
    const row rows[] = {
        {"bash", "prog", 0},   {"zsh", "prog", 0},    {"fish", "prog", 0},     {"sh", "prog", -1},
        {"Bash", "prog", -1},  {"", "prog", -1},      {"bash", "", -1},        {"bash", "-x", -1},
        {"zsh", "a b", -1},    {"fish", "a/b", -1},   {"bash", "a'b", -1},     {"zsh", "a$b", -1},
        {"fish", "a\nb", -1},  {"bash", "a=b", -1},   {"bash", "g++", 0},      {"zsh", "x-y.z_1", 0},
        {"fish", "\xc3\xa9t\xc3\xa9", 0, "complete -c \\Xc3\\Xa9t\\Xc3\\Xa9 "},
        {"bash", "\xc3\xa9t\xc3\xa9", 0, " $'\\xc3\\xa9t\\xc3\\xa9'\n"},
        {"zsh", "\xc3\xa9t\xc3\xa9", 0, "#compdef \xc3\xa9t\xc3\xa9\n"},
        {"bash", ".", -1},    {"zsh", "..", -1},       {"fish", ".", -1},
        {"bash", "...", 0},    {"zsh", ".a", 0},
    };
    for (const row &r : rows) {
        const written w = complete(r.shell, r.prog);
        if (w.result == -2)
            GTEST_SKIP() << w.text;
        EXPECT_EQ(w.result, r.result) << r.shell << " " << r.prog;
        if (r.result == 0)
            EXPECT_NE(w.text.find(r.shown != nullptr ? r.shown : r.prog), std::string::npos)
                << r.shell << " " << r.prog;
        else
            EXPECT_EQ(w.text, "") << r.shell << " " << r.prog;
    }
    EXPECT_EQ(optscan_completion(stdout, nullptr, "prog", "vo:", table, docs), -1);
}

// Two names that differ only where the function's name is mangled make two
// functions.
TEST(Completion, FunctionNamesApart)
{
    const char *names[][2] = {{"a-b", "a_b"}, {"a_2db", "a-b"}, {"a.b", "a-b"}, {"a__b", "a_b"}};
    for (auto &pair : names) {
        const written a = complete("bash", pair[0]), b = complete("bash", pair[1]);
        if (a.result == -2)
            GTEST_SKIP() << a.text;
        const std::string fa = a.text.substr(a.text.rfind("complete -F ")),
                          fb = b.text.substr(b.text.rfind("complete -F "));
        EXPECT_NE(fa.substr(0, fa.find(' ', 12)), fb.substr(0, fb.find(' ', 12))) << pair[0] << " " << pair[1];
    }
}

// Every byte of a doc's text and values, and of the program's name, is
// written as an escape the shell decodes: the script is printable ASCII
// and newlines alone, which no locale reads otherwise, but for the name on
// zsh's #compdef line, which zsh reads as a name.
TEST(Completion, AsciiAlone)
{
    std::string every;
    for (int c = 1; c < 256; ++c)
        every += static_cast<char>(c);
    const std::string values = "\xa5\\' \x81\x5c \x83\x5c\x27 \xc2\x9b \x9b";
    const option longopts[] = {{"some", required_argument, nullptr, 's'}, {nullptr, 0, nullptr, 0}};
    const optscan_doc d[] = {{"-s", "X", values.c_str(), every.c_str()}, {nullptr, nullptr, nullptr, nullptr}};
    for (const char *shell : {"bash", "zsh", "fish"}) {
        const written w = complete(shell, "\xc3\xa9t\xc3\xa9", "s:", longopts, d);
        if (w.result == -2)
            GTEST_SKIP() << w.text;
        ASSERT_EQ(w.result, 0) << shell;
        size_t line = 1;
        for (size_t i = 0; i < w.text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(w.text[i]);
            if (c == '\n')
                ++line;
            else if ((c < 0x20 || c > 0x7e) && !(line == 1 && w.text.compare(0, 9, "#compdef ") == 0))
                ADD_FAILURE() << shell << ": byte " << static_cast<int>(c) << " on line " << line;
        }
    }
}

// fish before 3.4 refuses a whole file that holds "$(" outside quotes, and
// each script names the shell's oldest version it is for.
TEST(Completion, Versions)
{
    const char *rows[][2] = {{"bash", "# for bash 4 or later\n"}, {"zsh", "# for zsh 5 or later\n"},
                             {"fish", "# for fish 3.1 or later\n"}};
    for (auto &r : rows) {
        const written w = complete(r[0], "prog");
        if (w.result == -2)
            GTEST_SKIP() << w.text;
        EXPECT_LT(w.text.find(r[1]), w.text.find("\n\n")) << r[0];
    }
    EXPECT_EQ(complete("fish", "prog").text.find("$("), std::string::npos);
}

// The flags a program scans with: a bit the scan knows, or -1 and nothing
// written.
TEST(Completion, Flags)
{
    struct row {
        int flags, result;
    };
    const row rows[] = {
        {0, 0},  {OPTSCAN_EXACT_NAMES, 0}, {OPTSCAN_PASS_UNKNOWN, 0}, {OPTSCAN_EXACT_NAMES | OPTSCAN_PASS_UNKNOWN, 0},
        {4, -1}, {-1, -1},                 {1 << 30, -1},
    };
    for (const row &r : rows) {
        std::FILE *f = std::tmpfile();
        if (f == nullptr)
            GTEST_SKIP() << "no temporary file";
        EXPECT_EQ(optscan_completion_flags(f, "bash", "prog", "vo:", table, docs, r.flags), r.result) << r.flags;
        const long size = std::ftell(f);
        EXPECT_EQ(size == 0, r.result != 0) << r.flags;
        std::fclose(f);
    }
}

// A stream that takes no writes: -1, for each shell.
TEST(Completion, FailedWrite)
{
    const char *name = "completion_test.tmp";
    std::FILE *f = std::fopen(name, "w");
    if (f == nullptr)
        GTEST_SKIP() << "no file to write";
    std::fclose(f);
    for (const char *shell : {"bash", "zsh", "fish"}) {
        f = std::fopen(name, "r");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(optscan_completion(f, shell, "prog", "vo:", table, docs), -1) << shell;
        std::fclose(f);
    }
    std::remove(name);
}

} // namespace
