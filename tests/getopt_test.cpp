// SPDX-License-Identifier: MIT
// The scan loop in one process: clusters, arguments, the look-ahead, errors
// and diagnostics, in-order mode, the optind rule and the reset rule.

#include <optscan/getopt.h>
#include <unistd.h> // declares getopt too: the two declarations must agree

#include <gtest/gtest.h>

#include "scan_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

// OPTSCAN_PLATFORM_NOTHROW: whether the C library's own getopt is noexcept,
// found by the build from its <unistd.h> alone.
#ifndef OPTSCAN_PLATFORM_NOTHROW
#error "OPTSCAN_PLATFORM_NOTHROW must say whether the C library's getopt is noexcept"
#endif
static_assert(noexcept(getopt(0, std::declval<char *const *>(), "")) == (OPTSCAN_PLATFORM_NOTHROW != 0),
              "must match the C library's declaration");

namespace {

// Read at static-initialisation time, before any test can call getopt.
const char *const initial_optarg = optarg;
const int initial_optind = optind;
const int initial_opterr = opterr;
const int initial_optopt = optopt;

struct row {
    const char *optstring;
    std::vector<const char *> elements;
    const char *trace;
    const char *err;
};

std::string describe(const row &r)
{
    std::string s = "row \"" + std::string(r.optstring) + "\" /";
    for (const char *e : r.elements)
        s += " \"" + std::string(e) + "\"";
    return s;
}

// Element 0 is "p". Trace: each call's result ('x' a letter, ?x 63 with
// optopt x, 1 in-order, -1 the end), =optarg when not null, @optind.
// optopt is '#' when a scan starts. Letters outside printable ASCII show as
// <byte>.
const row rows[] = {
    {"ab", {"-ab"}, "'a'@1 'b'@2 -1@2", ""},
    {"ab", {"-a", "-b"}, "'a'@2 'b'@3 -1@3", ""},
    {"ak:", {"-akfoo"}, "'a'@1 'k'=foo@2 -1@2", ""},
    {"ak:", {"-ka"}, "'k'=a@2 -1@2", ""},
    {"k:", {"-k", "bar"}, "'k'=bar@3 -1@3", ""},
    {"a:b:", {"-a", "-b", "x", "y"}, "'a'=x@2 'b'=y@5 -1@5", ""},
    {"a:b:", {"-a", "x", "-b", "y"}, "'a'=x@3 'b'=y@5 -1@5", ""},
    {"o:i", {"-o", "-i", "x"}, "'o'=x@2 'i'@4 -1@4", ""},
    {"o:", {"-o"}, "?o@2 -1@2", "p: option requires an argument -- o\n"},
    {"o:", {"-o", "-o"}, "?o@2 ?o@3 -1@3", "p: option requires an argument -- o\np: option requires an argument -- o\n"},
    {"o:", {"-o", ""}, "'o'=@3 -1@3", ""},
    {"-o:", {"-o", "--", "x", "-y"}, "'o'=x@2 1=-y@5 -1@5", ""},
    {"-o:", {"-o", "-", "x"}, "'o'=x@2 1=-@4 -1@4", ""},
    {"a", {"-xa", "-a"}, "?x@2 'a'@3 -1@3", "p: invalid option -- x\n"},
    {"a", {"-ax", "-a"}, "'a'@1 ?x@2 'a'@3 -1@3", "p: invalid option -- x\n"},
    {"-v::", {"-v3", "-v", "4"}, "'v'=3@2 'v'@3 1=4@4 -1@4", ""},
    {"-a", {"x", "-a", "y"}, "1=x@2 'a'@3 1=y@4 -1@4", ""},
    {"-a", {"-", "-a"}, "1=-@2 'a'@3 -1@3", ""},
    {"-a", {"-a", "--", "-a", "x"}, "'a'@2 1=-a@4 1=x@5 -1@5", ""},
    {"-a", {"--", "--", "x"}, "1=--@3 1=x@4 -1@4", ""},
    {"-a", {"--", "x", "--", "y"}, "1=x@3 1=--@4 1=y@5 -1@5", ""},
    {"-a", {"--"}, "-1@2", ""},
    {"-a", {}, "-1@1", ""},
    {"ab", {"---"}, "?-@2 -1@2", "p: invalid option -- -\n"},
    {"ab", {"-:"}, "?:@2 -1@2", "p: invalid option -- :\n"},
    {"ab:", {"-:"}, "':'@2 -1@2", ""},
    {"a::b", {"-:", "foo"}, "':'=foo@3 -1@3", ""},
    {"+ab", {"-+"}, "'+'@2 -1@2", ""},
    {"ab", {"-+"}, "?+@2 -1@2", "p: invalid option -- +\n"},
    {"?", {"-?"}, "?#@2 -1@2", ""},
    {":a", {"-b", "-a"}, "?b@2 'a'@3 -1@3", "p: invalid option -- b\n"},
    {":o:", {"-o"}, "?o@2 -1@2", "p: option requires an argument -- o\n"},
    // Letters are unsigned bytes, also in the diagnostics.
    {"\xE9:", {"-\xE9x"}, "'<233>'=x@2 -1@2", ""},
    {"\xE9", {"-\xE9\xE9"}, "'<233>'@1 '<233>'@2 -1@2", ""},
    {"a", {"-\xE9"}, "?<233>@2 -1@2", "p: invalid option -- \xE9\n"},
    {"\xE9:", {"-\xE9"}, "?<233>@2 -1@2", "p: option requires an argument -- \xE9\n"},
    {"\x01", {"-\x01"}, "1@2 -1@2", ""},
    // Clusters, arguments and the look-ahead.
    {"ab::", {"-abx", "-b"}, "'a'@1 'b'=x@2 'b'@3 -1@3", ""},
    {"ab:", {"-ab", "c"}, "'a'@1 'b'=c@3 -1@3", ""},
    {"ab:", {"-bab"}, "'b'=ab@2 -1@2", ""},
    {"", {"-a"}, "?a@2 -1@2", "p: invalid option -- a\n"},
    {"a", {"-axa"}, "'a'@1 ?x@2 -1@2", "p: invalid option -- x\n"},
    {"a:b:", {"-a", "-b"}, "?a@2 ?b@3 -1@3", "p: option requires an argument -- a\np: option requires an argument -- b\n"},
    {"o:a", {"-o", "-a"}, "?o@2 'a'@3 -1@3", "p: option requires an argument -- o\n"},
    {"o:", {"-o", "-o", "x"}, "'o'=x@2 ?o@4 -1@4", "p: option requires an argument -- o\n"},
    {"a:b:c", {"-ab", "-c"}, "'a'=b@2 'c'@3 -1@3", ""},
    {"-a:b:c", {"-a", "-bc", "-c", "x", "y"}, "'a'=x@2 'b'=c@3 'c'@5 1=y@6 -1@6", ""},
    {"a:b:c", {"-a", "-b", "-c", "x", "y", "-c"}, "'a'=x@2 'b'=y@3 'c'@6 'c'@7 -1@7", ""},
    {"-o:", {"x", "-o"}, "1=x@2 ?o@3 -1@3", "p: option requires an argument -- o\n"},
    {"-o:", {"-o", "-", "-", "x"}, "'o'=x@2 1=-@3 1=-@5 -1@5", ""},
    {"-o:", {"-o", "x", "y"}, "'o'=x@3 1=y@4 -1@4", ""},
    {"-a:", {"--", "-a"}, "1=-a@3 -1@3", ""},
    {"-", {"x"}, "1=x@2 -1@2", ""},
};

TEST(Scan, InitialValues)
{
    EXPECT_EQ(initial_optarg, nullptr);
    EXPECT_EQ(initial_optind, 0);
    EXPECT_EQ(initial_opterr, 1);
    EXPECT_EQ(initial_optopt, '?');
}

TEST(Scan, Table)
{
    for (const row &r : rows) {
        SCOPED_TRACE(describe(r));
        char **argv = make_argv(r.elements);
        const int argc = static_cast<int>(r.elements.size()) + 1;
        const std::string before = show(argv, argc);
        const outcome o = run(r.optstring, argv, argc);
        EXPECT_EQ(o.trace, r.trace);
        EXPECT_EQ(o.err, r.err);
        EXPECT_EQ(o.vector, before) << "the vector was reordered";
    }
}

// opterr 0 silences the diagnostics and nothing else.
TEST(Scan, TableQuiet)
{
    for (const row &r : rows) {
        SCOPED_TRACE(describe(r));
        char **argv = make_argv(r.elements);
        const outcome o = run(r.optstring, argv, static_cast<int>(r.elements.size()) + 1, 0);
        EXPECT_EQ(o.trace, r.trace);
        EXPECT_EQ(o.err, "");
    }
}

// The same rows through the wide interface, the elements widened byte by
// byte: the same results, vectors and lines, the lines in UTF-8.
TEST(Scan, TableWide)
{
    const platform::wide_encoding enc(platform::wide_encoding::utf8);
    for (const row &r : rows)
        for (int err : {1, 0}) {
            SCOPED_TRACE(describe(r) + (err ? "" : ", opterr 0"));
            char **argv = make_argv(r.elements);
            const int argc = static_cast<int>(r.elements.size()) + 1;
            const std::string before = show(argv, argc);
            wide_mirror wide;
            const outcome o = run_steps(
                [&](int c, char **v, std::string &) { return wide.getopt(c, v, r.optstring); }, argv, argc, err);
            EXPECT_EQ(o.trace, r.trace);
            expect_wide_err(o.err, err ? r.err : "", enc);
            EXPECT_EQ(o.vector, before) << "the vector was reordered";
        }
}

// With no element there is nothing to read, not even element 0: every slot
// of this "vector" faults when read.
TEST(Scan, CountZeroOrLessReadsNothing)
{
    char **none = static_cast<char **>(platform::guarded(0));
    char **argv = make_argv({"-a", "-b"});
    opterr = 1;
    const std::string err = stderr_of([&] {
        EXPECT_EQ(getopt(3, argv, "ab"), 'a');
        for (int argc : {0, 0, -1, -2147483647 - 1}) {
            SCOPED_TRACE("count " + std::to_string(argc));
            optind = stale_optind;
            optarg = stale;
            EXPECT_EQ(getopt(argc, none, "ab"), -1);
            EXPECT_EQ(optind, 0);
            EXPECT_EQ(optarg, nullptr);
        }
        // The scan of argv was discarded: coming back starts it over.
        EXPECT_EQ(getopt(3, argv, "ab"), 'a');
        EXPECT_EQ(optind, 2);
    });
    EXPECT_EQ(err, "");
}

// The guard behind every vector is real on this platform: a scanner that
// read past the terminating null would not go unseen.
TEST(Scan, ReadingPastTheVectorFaults)
{
    char **argv = make_argv({"-a"});
    EXPECT_EQ(argv[2], nullptr);
    EXPECT_DEATH_IF_SUPPORTED(std::printf("%p\n", static_cast<void *>(*(static_cast<char *volatile *>(argv) + 3))),
                              "");
}

// A new count is a new scan, even with the same array.
TEST(Scan, CountChangeRestarts)
{
    char **argv = make_argv({"-a", "-b"});
    EXPECT_EQ(getopt(3, argv, "ab"), 'a');
    EXPECT_EQ(optind, 2);
    argv[2] = nullptr;
    EXPECT_EQ(getopt(2, argv, "ab"), 'a');
    EXPECT_EQ(optind, 2);
    EXPECT_EQ(getopt(2, argv, "ab"), -1);
    EXPECT_EQ(optind, 2);
}

// The vector is recognised by the array's address, not by its contents.
TEST(Scan, OtherArraySamePointersRestarts)
{
    char **first = make_argv({"-a", "-b"});
    char **second = place({first[0], first[1], first[2]});
    EXPECT_EQ(getopt(3, first, "ab"), 'a');
    EXPECT_EQ(getopt(3, second, "ab"), 'a');
    EXPECT_EQ(optind, 2);
    EXPECT_EQ(getopt(3, second, "ab"), 'b');
    EXPECT_EQ(optind, 3);
    EXPECT_EQ(getopt(3, first, "ab"), 'a');
    EXPECT_EQ(optind, 2);
}

// The option string is read afresh at every call but never restarts a scan.
TEST(Scan, OptionStringChangeContinues)
{
    char **argv = make_argv({"-ab", "-c"});
    EXPECT_EQ(getopt(3, argv, "abc"), 'a');
    EXPECT_EQ(optind, 1);
    EXPECT_EQ(getopt(3, argv, "-abc"), 'b');
    EXPECT_EQ(optind, 2);
    EXPECT_EQ(getopt(3, argv, "-ac"), 'c');
    EXPECT_EQ(optind, 3);
    EXPECT_EQ(getopt(3, argv, "abc"), -1);
    EXPECT_EQ(optind, 3);
}

// optind is output only: writing it neither moves nor restarts the scan.
TEST(Scan, OptindWritesIgnored)
{
    char **argv = make_argv({"-a", "x", "-b"});
    EXPECT_EQ(getopt(4, argv, "-ab"), 'a');
    optind = 3;
    EXPECT_EQ(getopt(4, argv, "-ab"), 1);
    EXPECT_STREQ(optarg, "x");
    EXPECT_EQ(optind, 3);
    optind = 1;
    EXPECT_EQ(getopt(4, argv, "-ab"), 'b');
    EXPECT_EQ(optind, 4);
    for (int i = 0; i < 3; ++i) {
        optind = 1;
        EXPECT_EQ(getopt(4, argv, "-ab"), -1);
        EXPECT_EQ(optind, 4);
    }
}

// optopt holds the letter of the last error until the next error.
TEST(Scan, OptoptKeptWithoutError)
{
    char **argv = make_argv({"-x", "-a", "y", "-k", "-z"});
    opterr = 0;
    EXPECT_EQ(getopt(6, argv, "-ak:"), '?');
    EXPECT_EQ(optopt, 'x');
    EXPECT_EQ(getopt(6, argv, "-ak:"), 'a');
    EXPECT_EQ(getopt(6, argv, "-ak:"), 1);
    EXPECT_EQ(optopt, 'x');
    EXPECT_EQ(getopt(6, argv, "-ak:"), '?');
    EXPECT_EQ(optopt, 'k');
    EXPECT_EQ(getopt(6, argv, "-ak:"), '?');
    EXPECT_EQ(optopt, 'z');
    EXPECT_EQ(getopt(6, argv, "-ak:"), -1);
    EXPECT_EQ(optopt, 'z');
    opterr = 1;
}

} // namespace
