// SPDX-License-Identifier: MIT
// Non-option elements under option strings without a leading '-': stop
// mode, permute mode and POSIXLY_CORRECT, with the vector after every call,
// and every element handed out exactly once.

#include <unistd.h> // declares getopt too: the two declarations must agree
#include <optscan/getopt.h>

#include <gtest/gtest.h>

#include "scan_util.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm> // min
#include <cstring>
#include <deque>
#include <iterator> // size
#include <set>
#include <string>
#include <vector>

namespace {


// Every element behind element 0 ends up exactly once: as an option element,
// an option argument, the "--" marker, or an operand (from the final optind
// on). A separated argument is an optarg that is a whole element.
void expect_each_once(char *const *argv, int argc, const outcome &o)
{
    std::set<const char *> taken;
    for (const char *a : o.args)
        for (int i = 1; i < argc; ++i)
            if (a == argv[i]) {
                EXPECT_TRUE(taken.insert(a).second) << "argument \"" << a << "\" handed out twice";
            }
    bool marker = false;
    for (int i = 1; i < argc; ++i) {
        const char *e = argv[i];
        if (i >= o.end) {
            EXPECT_EQ(taken.count(e), 0u) << "\"" << e << "\" is both an argument and an operand";
        } else if (taken.count(e) == 0 && !marker && std::strcmp(e, "--") == 0) {
            marker = true;
        } else {
            EXPECT_TRUE(taken.count(e) || (!marker && e[0] == '-' && e[1] != '\0'))
                << "\"" << e << "\" at " << i << " is neither option, argument, marker nor operand";
        }
    }
}

constexpr const char *posix = "POSIXLY_CORRECT";

enum class env { absent, set, empty };

// Whether the environment can take e here (see platform::env_holds_empty).
bool can_put(env e) { return e != env::empty || platform::env_holds_empty; }

void put(env e)
{
    if (e == env::absent)
        platform::unset_env(posix);
    else
        platform::set_env(posix, e == env::set ? "1" : "");
}

const char *const cannot_hold_empty = "POSIXLY_CORRECT set to the empty string: this platform's environment "
                                      "cannot hold an empty value";

// Every test starts without POSIXLY_CORRECT and leaves the environment as
// it found it.
class Ordering : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *v = std::getenv(posix);
        had_ = v != nullptr;
        if (had_)
            saved_ = v;
        platform::unset_env(posix);
    }
    void TearDown() override
    {
        if (had_)
            platform::set_env(posix, saved_.c_str());
        else
            platform::unset_env(posix);
    }

private:
    bool had_ = false;
    std::string saved_;
};

struct row {
    env posix;
    const char *optstring;
    std::vector<const char *> elements;
    const char *trace;
    const char *vectors;
    const char *err;
};

std::string describe(const row &r)
{
    static const char *const envs[] = {"", " POSIXLY_CORRECT=1", " POSIXLY_CORRECT="};
    std::string s = "row \"" + std::string(r.optstring) + "\" /";
    for (const char *e : r.elements)
        s += " \"" + std::string(e) + "\"";
    return s + envs[static_cast<int>(r.posix)];
}

constexpr env A = env::absent, S = env::set, E = env::empty;
const char *const missing_o = "p: option requires an argument -- o\n";

// Ten operands in front of ten options: two runs longer than the buffer a
// rotation keeps one of them in.  The first call moves them all.
const std::string ten_runs_moved = [] {
    const std::string moved = "-a -a -a -a -a -a -a -a -a -a x0 x1 x2 x3 x4 x5 x6 x7 x8 x9";
    std::string s = moved;
    for (int call = 1; call <= 10; ++call)
        s += " | " + moved;
    return s;
}();

// Element 0 is "p". Trace: each call's result ('x' a letter, ?x 63 with
// optopt x, 1 in-order, -1 the end), =optarg when not null, @optind; optopt
// is '#' when a scan starts. Then the elements behind "p" after each call,
// '' for an empty one.
const row rows[] = {
    {A, "ab", {"x", "-a", "y", "-b", "z"}, "'a'@2 'b'@3 -1@3", "-a y -b z x | -a -b z x y | -a -b x y z", ""},
    {A, "+ab", {"x", "-a", "y", "-b", "z"}, "-1@1", "x -a y -b z", ""},
    {S, "ab", {"x", "-a", "y", "-b", "z"}, "-1@1", "x -a y -b z", ""},
    {E, "ab", {"x", "-a", "y", "-b", "z"}, "-1@1", "x -a y -b z", ""},
    {A, "o:a", {"in", "-o", "-a", "out", "more"}, "'o'=out@2 'a'@4 -1@4", "-o -a out more in | -o -a out more in | -o -a out in more", ""},
    {A, "ab", {"a", "-b", "-", "c", "-a"}, "'b'@2 'a'@3 -1@3", "-b - c -a a | -b -a a - c | -b -a a - c", ""},
    {A, "+ab", {"a", "-b", "-", "c", "-a"}, "-1@1", "a -b - c -a", ""},
    {A, "+ab", {"-a", "x", "-b"}, "'a'@2 -1@2", "-a x -b | -a x -b", ""},
    {S, "ab", {"-a", "x", "-b"}, "'a'@2 -1@2", "-a x -b | -a x -b", ""},
    {A, "ab", {"-a", "x", "-b"}, "'a'@2 'b'@3 -1@3", "-a x -b | -a -b x | -a -b x", ""},
    // The last element rotates onto itself; only operands; the marker.
    {A, "ab", {"-a", "x"}, "'a'@2 -1@2", "-a x | -a x", ""},
    {A, "ab", {"x", "y", "z"}, "-1@1", "x y z", ""},
    {A, "ab", {"-a", "--", "-b", "x"}, "'a'@2 -1@3", "-a -- -b x | -a -- -b x", ""},
    {A, "+ab", {"-a", "--", "-b", "x"}, "'a'@2 -1@3", "-a -- -b x | -a -- -b x", ""},
    {E, "ab", {"-a", "--", "-b", "x"}, "'a'@2 -1@3", "-a -- -b x | -a -- -b x", ""},
    {A, "ab", {"--", "a", "--", "b"}, "-1@2", "-- a -- b", ""},
    {A, "+ab", {"--", "a", "--", "b"}, "-1@2", "-- a -- b", ""},
    {A, "ab", {"--"}, "-1@2", "--", ""},
    {A, "+ab", {}, "-1@1", "", ""},
    // A run of operands moves at once, and ends at an option element, at the
    // marker, at an argument a look-ahead took, or at the set-aside operands.
    {A, "ab", {"x", "y", "-a", "z", "w", "-b"}, "'a'@2 'b'@3 -1@3", "-a z w -b x y | -a -b x y z w | -a -b x y z w", ""},
    {A, "ab", {"x", "y", "--", "z"}, "-1@2", "-- x y z", ""},
    {A, "ab", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "-a", "z", "-b"}, "'a'@2 'b'@3 -1@3",
     "-a z -b 1 2 3 4 5 6 7 8 9 | -a -b 1 2 3 4 5 6 7 8 9 z | -a -b 1 2 3 4 5 6 7 8 9 z", ""},
    {A, "a", {"x0", "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "-a", "-a", "-a", "-a", "-a", "-a", "-a", "-a", "-a", "-a"},
     "'a'@2 'a'@3 'a'@4 'a'@5 'a'@6 'a'@7 'a'@8 'a'@9 'a'@10 'a'@11 -1@11", ten_runs_moved.c_str(), ""},
    {A, "o:", {"-o", "-", "-", "x", "y"}, "'o'=x@2 -1@3", "-o - - x y | -o x - - y", ""},
    {A, "ab", {"x", "-a", "y", "z"}, "'a'@2 -1@2", "-a y z x | -a x y z", ""},
    // A set-aside element is never taken as an argument.
    {A, "o:", {"x", "-o"}, "?o@3 -1@2", "-o x | -o x", missing_o},
    {A, "o:", {"x", "-o", "y"}, "'o'=y@3 -1@3", "-o y x | -o y x", ""},
    {A, "o:", {"x", "-o", "-o", "y"}, "'o'=y@2 ?o@5 -1@4", "-o -o y x | -o -o y x | -o -o y x", missing_o},
    {A, "o:", {"-o", "--", "x", "y"}, "'o'=x@2 -1@4", "-o -- x y | -o -- x y", ""},
    // The mode does not matter where no operand is met.
    {A, "o:", {"-o", "--"}, "?o@2 -1@3", "-o -- | -o --", missing_o},
    {A, "+o:", {"-o", "--"}, "?o@2 -1@3", "-o -- | -o --", missing_o},
    {S, "o:", {"-o", "--"}, "?o@2 -1@3", "-o -- | -o --", missing_o},
    {E, "o:", {"-o", "--"}, "?o@2 -1@3", "-o -- | -o --", missing_o},
    {A, "+k:", {"-k", "bar"}, "'k'=bar@3 -1@3", "-k bar | -k bar", ""},
    {S, "a:b:", {"-a", "-b", "x", "y"}, "'a'=x@2 'b'=y@5 -1@5", "-a -b x y | -a -b x y | -a -b x y", ""},
    {A, "+a:b:", {"-a", "x", "-b", "y"}, "'a'=x@3 'b'=y@5 -1@5", "-a x -b y | -a x -b y | -a x -b y", ""},
    {S, "o:i", {"-o", "-i", "x"}, "'o'=x@2 'i'@4 -1@4", "-o -i x | -o -i x | -o -i x", ""},
    {A, "+o:", {"-o", ""}, "'o'=@3 -1@3", "-o '' | -o ''", ""},
    {A, "+o:", {"-o", "-o"}, "?o@2 ?o@3 -1@3", "-o -o | -o -o | -o -o", "p: option requires an argument -- o\np: option requires an argument -- o\n"},
    // In-order mode ignores POSIXLY_CORRECT.
    {S, "-ab", {"x", "-b", "y"}, "1=x@2 'b'@3 1=y@4 -1@4", "x -b y | x -b y | x -b y | x -b y", ""},
    {S, "-o:", {"-o", "-", "x"}, "'o'=x@2 1=-@4 -1@4", "-o - x | -o - x | -o - x", ""},
    {E, "-o:", {"-o", "--", "x", "-y"}, "'o'=x@2 1=-y@5 -1@5", "-o -- x -y | -o -- x -y | -o -- x -y", ""},
    {S, "ab", {"x", "-b", "y"}, "-1@1", "x -b y", ""},
    {E, "ab", {"x", "-b", "y"}, "-1@1", "x -b y", ""},
    {A, "ab", {"x", "-b", "y"}, "'b'@2 -1@2", "-b y x | -b x y", ""},
    // An operand beginning with '-' between a letter and its separated
    // argument: the argument is handed out once, and nothing is lost.
    {A, "o:", {"-o", "-", "x"}, "'o'=x@2 -1@3", "-o - x | -o x -", ""},
    {A, "o:a", {"-o", "-", "-a", "x", "y"}, "'o'=x@2 'a'@4 -1@4", "-o - -a x y | -o -a x y - | -o -a x - y", ""},
    {A, "o:", {"-o", "--", "-y", "x"}, "'o'=x@2 -1@4", "-o -- -y x | -o -- x -y", ""},
    {A, "o:", {"-o", "-", "-", "x"}, "'o'=x@2 -1@3", "-o - - x | -o x - -", ""},
    {A, "o:", {"-o", "-"}, "?o@2 -1@2", "-o - | -o -", missing_o},
    {A, "a:b:", {"-a", "-", "-b", "x", "y"}, "'a'=x@2 'b'=y@5 -1@5", "-a - -b x y | -a -b x y - | -a -b x y -", ""},
    {A, "+a:b:", {"-a", "-", "-b", "x", "y"}, "?a@2 -1@2", "-a - -b x y | -a - -b x y", "p: option requires an argument -- a\n"},
    {A, "+o:", {"-o", "-", "x"}, "?o@2 -1@2", "-o - x | -o - x", missing_o},
    {S, "o:", {"-o", "-", "x"}, "?o@2 -1@2", "-o - x | -o - x", missing_o},
    {E, "o:", {"-o", "-", "x"}, "?o@2 -1@2", "-o - x | -o - x", missing_o},
    {A, "+o:", {"-o", "--", "-y", "x"}, "?o@2 -1@3", "-o -- -y x | -o -- -y x", missing_o},
    {S, "o:", {"-o", "--", "-y", "x"}, "?o@2 -1@3", "-o -- -y x | -o -- -y x", missing_o},
    {E, "o:", {"-o", "--", "-y", "x"}, "?o@2 -1@3", "-o -- -y x | -o -- -y x", missing_o},
    {A, "+o:", {"-o", "--", "x", "y"}, "'o'=x@2 -1@4", "-o -- x y | -o -- x y", ""},
    {S, "o:", {"-o", "--", "x", "y"}, "'o'=x@2 -1@4", "-o -- x y | -o -- x y", ""},
    {E, "o:", {"-o", "--", "x", "y"}, "'o'=x@2 -1@4", "-o -- x y | -o -- x y", ""},
    {A, "+o:p:", {"-o", "-p", "-", "x"}, "?o@2 ?p@3 -1@3", "-o -p - x | -o -p - x | -o -p - x", "p: option requires an argument -- o\np: option requires an argument -- p\n"},
    {S, "o:p:", {"-o", "-p", "-", "x"}, "?o@2 ?p@3 -1@3", "-o -p - x | -o -p - x | -o -p - x", "p: option requires an argument -- o\np: option requires an argument -- p\n"},
    {E, "o:p:", {"-o", "-p", "-", "x"}, "?o@2 ?p@3 -1@3", "-o -p - x | -o -p - x | -o -p - x", "p: option requires an argument -- o\np: option requires an argument -- p\n"},
    {A, "+o:p:", {"-o", "-p", "--", "x", "-q", "y"}, "'o'=x@2 ?p@3 -1@5", "-o -p -- x -q y | -o -p -- x -q y | -o -p -- x -q y", "p: option requires an argument -- p\n"},
    {S, "o:p:", {"-o", "-p", "--", "x", "-q", "y"}, "'o'=x@2 ?p@3 -1@5", "-o -p -- x -q y | -o -p -- x -q y | -o -p -- x -q y", "p: option requires an argument -- p\n"},
    {E, "o:p:", {"-o", "-p", "--", "x", "-q", "y"}, "'o'=x@2 ?p@3 -1@5", "-o -p -- x -q y | -o -p -- x -q y | -o -p -- x -q y", "p: option requires an argument -- p\n"},
};

TEST_F(Ordering, Table)
{
    int skipped = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(describe(r));
        if (!can_put(r.posix)) {
            ++skipped;
            continue;
        }
        put(r.posix);
        char **argv = make_argv(r.elements);
        const int argc = static_cast<int>(r.elements.size()) + 1;
        const outcome o = run(r.optstring, argv, argc);
        EXPECT_EQ(o.trace, r.trace);
        EXPECT_EQ(o.vectors, r.vectors);
        EXPECT_EQ(o.err, r.err);
        if (r.optstring[0] != '-')
            expect_each_once(argv, argc, o);
        // The same through the wide interface.
        char **again = make_argv(r.elements);
        wide_mirror wide;
        const outcome w = run_steps(
            [&](int c, char **v, std::string &) { return wide.getopt(c, v, r.optstring); }, again, argc);
        EXPECT_EQ(w.trace, r.trace) << "wide";
        EXPECT_EQ(w.vectors, r.vectors) << "wide";
        EXPECT_EQ(w.err, r.err) << "wide";
    }
    if (skipped > 0) {
        std::printf("%d of %d rows skipped: %s\n", skipped, static_cast<int>(std::size(rows)), cannot_hold_empty);
        RecordProperty("skipped_rows", skipped);
    }
}

// The ordering is fixed at the first operand a scan meets: POSIXLY_CORRECT
// set later leaves a permuting scan permuting, and one that changes
// before any operand matters is read when it does.
TEST_F(Ordering, PosixlyCorrectChangesWithinAScan)
{
    for (env e : {S, E}) {
        SCOPED_TRACE(e == S ? "POSIXLY_CORRECT=1" : "POSIXLY_CORRECT=");
        if (!can_put(e)) {
            std::printf("one scan skipped: %s\n", cannot_hold_empty);
            continue;
        }
        put(A);
        char **argv = make_argv({"x", "-a", "y", "-b"});
        EXPECT_EQ(getopt(5, argv, "ab"), 'a');
        EXPECT_EQ(optind, 2);
        EXPECT_EQ(show(argv, 5), "-a y -b x");
        put(e);
        EXPECT_EQ(getopt(5, argv, "ab"), 'b');
        EXPECT_EQ(optind, 3);
        EXPECT_EQ(show(argv, 5), "-a -b x y");
        EXPECT_EQ(getopt(5, argv, "ab"), -1);
        EXPECT_EQ(optind, 3);
        EXPECT_EQ(show(argv, 5), "-a -b x y");
    }

    put(S);
    char **argv = make_argv({"-a", "x", "-b"});
    EXPECT_EQ(getopt(4, argv, "ab"), 'a');
    EXPECT_EQ(optind, 2);
    put(A);
    EXPECT_EQ(getopt(4, argv, "ab"), 'b');
    EXPECT_EQ(optind, 3);
    EXPECT_EQ(show(argv, 4), "-a -b x");
    put(S);
    EXPECT_EQ(getopt(4, argv, "ab"), -1);
    EXPECT_EQ(optind, 3);
    EXPECT_EQ(show(argv, 4), "-a -b x");
}

// The mode of a scan is that of the call that first needs it: the first
// operand at the scan position, or the first look-ahead past "-" or past an
// element behind the marker.  Later calls keep it, whatever their option
// string's first character or POSIXLY_CORRECT; their letters are still
// their own option string's.
struct mode_row {
    const char *envs;                    // POSIXLY_CORRECT call by call (A, S, E); the last goes on
    std::vector<const char *> optstrings; // call by call; the last goes on
    std::vector<const char *> elements;
    const char *trace;
    const char *vectors;
    const char *err;
};

const mode_row mode_rows[] = {
    // Decided by a look-ahead past "-", in permute mode: "x" is the argument only.
    {"A", {"o:", "+o:"}, {"-o", "-", "x"}, "'o'=x@2 -1@3", "-o - x | -o x -", ""},
    {"AS", {"o:"}, {"-o", "-", "x"}, "'o'=x@2 -1@3", "-o - x | -o x -", ""},
    {"AE", {"o:"}, {"-o", "-", "x"}, "'o'=x@2 -1@3", "-o - x | -o x -", ""},
    {"A", {"o:", "-o:"}, {"-o", "-", "x", "y"}, "'o'=x@2 -1@3", "-o - x y | -o x - y", ""},
    // Decided by a set-aside operand: it stays set aside.
    {"A", {"a", "-a"}, {"x", "-a"}, "'a'@2 -1@2", "-a x | -a x", ""},
    {"A", {"ab", "+ab"}, {"x", "-a", "y", "-b"}, "'a'@2 'b'@3 -1@3", "-a y -b x | -a -b x y | -a -b x y", ""},
    {"AS", {"ab"}, {"x", "-a", "y", "-b"}, "'a'@2 'b'@3 -1@3", "-a y -b x | -a -b x y | -a -b x y", ""},
    // In-order mode, decided by a hand-back or by a look-ahead.
    {"A", {"-a", "a"}, {"x", "-a", "y"}, "1=x@2 'a'@3 1=y@4 -1@4", "x -a y | x -a y | x -a y | x -a y", ""},
    {"A", {"-a", "+a"}, {"x", "y", "-a"}, "1=x@2 1=y@3 'a'@4 -1@4", "x y -a | x y -a | x y -a | x y -a", ""},
    {"A", {"-o:", "o:"}, {"-o", "-", "x", "y"}, "'o'=x@2 1=-@4 1=y@5 -1@5",
     "-o - x y | -o - x y | -o - x y | -o - x y", ""},
    // Stop mode, decided by a look-ahead that stays on "-".
    {"A", {"+o:a", "o:a"}, {"-o", "-", "x", "-a"}, "?o@2 -1@2", "-o - x -a | -o - x -a", missing_o},
    {"SA", {"o:a"}, {"-o", "-", "x", "-a"}, "?o@2 -1@2", "-o - x -a | -o - x -a", missing_o},
    {"A", {"+o:a", "-o:a"}, {"-o", "--", "-y", "-a"}, "?o@2 -1@3", "-o -- -y -a | -o -- -y -a", missing_o},
    // Undecided until the operand: the calls before it do not count.
    {"SA", {"ab"}, {"-a", "x", "-b"}, "'a'@2 'b'@3 -1@3", "-a x -b | -a -b x | -a -b x", ""},
    {"A", {"+ab", "ab"}, {"-a", "x", "-b"}, "'a'@2 'b'@3 -1@3", "-a x -b | -a -b x | -a -b x", ""},
    {"A", {"-ab", "ab"}, {"-a", "x", "-b"}, "'a'@2 'b'@3 -1@3", "-a x -b | -a -b x | -a -b x", ""},
    {"A", {"ab", "+ab"}, {"-a", "x", "-b"}, "'a'@2 -1@2", "-a x -b | -a x -b", ""},
    // A leading '-' is no letter of the call that passes it; '+' is one.
    {"A", {"-a", "+a", "-a"}, {"x", "-+-"}, "1=x@2 '+'@2 ?-@3 -1@3", "x -+- | x -+- | x -+- | x -+-",
     "p: invalid option -- -\n"},
};

std::string describe(const mode_row &r)
{
    std::string s = "row " + std::string(r.envs) + " /";
    for (const char *o : r.optstrings)
        s += " \"" + std::string(o) + "\"";
    s += " /";
    for (const char *e : r.elements)
        s += " \"" + std::string(e) + "\"";
    return s;
}

env env_of(char c) { return c == 'S' ? S : c == 'E' ? E : A; }

TEST_F(Ordering, ModeFixedPerScan)
{
    int skipped = 0;
    for (const mode_row &r : mode_rows) {
        SCOPED_TRACE(describe(r));
        const std::string envs = r.envs;
        if (!can_put(E) && envs.find('E') != std::string::npos) {
            ++skipped;
            continue;
        }
        char **argv = make_argv(r.elements);
        const int argc = static_cast<int>(r.elements.size()) + 1;
        std::size_t n = 0;
        const outcome o = run_steps(
            [&](int c, char **v, std::string &) {
                put(env_of(nth_call(r.envs, n)));
                const char *os = r.optstrings[std::min(n, r.optstrings.size() - 1)];
                ++n;
                return getopt(c, v, os);
            },
            argv, argc);
        put(A);
        EXPECT_EQ(o.trace, r.trace);
        EXPECT_EQ(o.vectors, r.vectors);
        EXPECT_EQ(o.err, r.err);
        expect_each_once(argv, argc, o);
    }
    if (skipped > 0) {
        std::printf("%d of %d rows skipped: %s\n", skipped, static_cast<int>(std::size(mode_rows)), cannot_hold_empty);
        RecordProperty("skipped_mode_rows", skipped);
    }
}

// A new scan of a permuted vector starts from the order it was left in.
TEST_F(Ordering, RestartKeepsThePermutedOrder)
{
    char **argv = make_argv({"x", "-a", "y"});
    EXPECT_EQ(getopt(4, argv, "ab"), 'a');
    EXPECT_EQ(getopt(4, argv, "ab"), -1);
    EXPECT_EQ(optind, 2);
    EXPECT_EQ(show(argv, 4), "-a x y");
    EXPECT_EQ(getopt(1, make_argv({}), "ab"), -1);
    EXPECT_EQ(getopt(4, argv, "+ab"), 'a');
    EXPECT_EQ(optind, 2);
    EXPECT_EQ(getopt(4, argv, "+ab"), -1);
    EXPECT_EQ(optind, 2);
    EXPECT_EQ(show(argv, 4), "-a x y");
}

} // namespace
