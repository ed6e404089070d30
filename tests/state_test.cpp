// SPDX-License-Identifier: MIT
// The C scan state: the same scans through the standard functions and
// through a state give the same results call by call, the same
// diagnostics and the same vectors; a state leaves the public variables
// and every other state alone; its starting values.

#include <optscan/getopt.h>

#include <gtest/gtest.h>

#include "scan_util.h"

#include <algorithm>
#include <cstdlib>
#include <cstring> // memcmp, memset: states compared and spoiled as bytes
#include <memory>
#include <string>
#include <vector>

namespace {

int f; // the one flag of the table

const option table[] = {
    {"verbose", no_argument, nullptr, 'v'},      // 0
    {"version", no_argument, nullptr, 'V'},      // 1
    {"output", required_argument, nullptr, 'o'}, // 2
    {"color", optional_argument, nullptr, 'c'},  // 3
    {"quiet", no_argument, &f, 1},               // 4
    {nullptr, 0, nullptr, 0},
};

enum class env { absent, set }; // POSIXLY_CORRECT
constexpr env A = env::absent, S = env::set;

struct row {
    const char *calls; // G getopt, L getopt_long, O getopt_long_only, call by call; the last goes on
    int reset_at;      // optreset set to 1 before this call (1 the first); 0 never
    env posix;
    const char *optstring;
    std::vector<const char *> elements;
    const char *trace;
    const char *err;
    const char *after = nullptr; // the elements behind "p" after the scan, when they moved
    int flags = 0;               // optscan_setflags for the scan, of the standard names or the state
};

constexpr int exact = OPTSCAN_EXACT_NAMES;

std::string describe(const row &r)
{
    std::string s = "row " + std::string(r.calls) + (r.flags ? " exact" : "") + " reset@" + std::to_string(r.reset_at) +
                    (r.posix == S ? " POSIXLY_CORRECT=1" : "") + " \"" + r.optstring + "\" /";
    for (const char *e : r.elements)
        s += " \"" + std::string(e) + "\"";
    return s;
}

const char *const missing_o = "p: option requires an argument -- o\n";
const char *const requires_output = "p: option '--output' requires an argument\n";

// Element 0 is "p".  Trace as in getopt_test.cpp and long_test.cpp: result
// ('x' a letter, ?x 63 with optopt x, 1 in-order, -1 the end), #i when
// *longindex became i, (f=N) when the flag became N, =optarg, @optind.
const row rows[] = {
    // Letters: clusters, the look-ahead, the two errors.
    {"G", 0, A, "ab", {"-ab"}, "'a'@1 'b'@2 -1@2", ""},
    {"G", 0, A, "a:b:", {"-a", "-b", "x", "y"}, "'a'=x@2 'b'=y@5 -1@5", ""},
    {"G", 0, A, "o:", {"-o"}, "?o@2 -1@2", missing_o},
    {"G", 0, A, "a", {"-xa", "-a"}, "?x@2 'a'@3 -1@3", "p: invalid option -- x\n"},
    // Every ordering mode: permute, stop by '+' and by POSIXLY_CORRECT, in order.
    {"G", 0, A, "ab", {"x", "-a", "y", "-b", "z"}, "'a'@2 'b'@3 -1@3", "", "-a -b x y z"},
    {"G", 0, A, "o:a", {"in", "-o", "-a", "out", "more"}, "'o'=out@2 'a'@4 -1@4", "", "-o -a out in more"},
    {"G", 0, A, "+ab", {"-a", "x", "-b"}, "'a'@2 -1@2", ""},
    {"G", 0, S, "ab", {"-a", "x", "-b"}, "'a'@2 -1@2", ""},
    {"G", 0, S, "o:", {"-o", "-", "x"}, "?o@2 -1@2", missing_o},
    {"G", 0, A, "-a", {"x", "-a", "y"}, "1=x@2 'a'@3 1=y@4 -1@4", ""},
    {"G", 0, S, "-o:", {"-o", "--", "x", "-y"}, "'o'=x@2 1=-y@5 -1@5", ""},
    // Long options: matching, arguments, flag, the errors and the suggestion.
    {"L", 0, A, "vo:", {"--verbo"}, "'v'#0@2 -1@2", ""},
    {"L", 0, A, "vo:", {"--ver"}, "?<0>@2 -1@2", "p: ambiguous option '--ver' (--verbose, --version)\n"},
    {"L", 0, A, "vo:", {"--output", "-v", "file"}, "'o'#2=file@2 'v'@4 -1@4", ""},
    {"L", 0, A, "vo:", {"--output"}, "?o#2@2 -1@2", requires_output},
    {"L", 0, A, "vo:", {"--color", "red"}, "'c'#3@2 -1@2", "", "--color red"},
    {"L", 0, A, "vo:", {"--quiet"}, "0#4(f=1)@2 -1@2", ""},
    {"L", 0, A, "vo:", {"--verbose=1"}, "?v#0@2 -1@2", "p: option '--verbose' takes no argument\n"},
    {"L", 0, A, "vo:", {"--outptu=3"}, "?<0>@2 -1@2", "p: unknown option '--outptu'; did you mean '--output'?\n"},
    {"L", 0, A, "vo:", {"x", "--output", "y", "--verbose", "z"}, "'o'#2=y@3 'v'#0@4 -1@4", "",
     "--output y --verbose x z"},
    {"L", 0, A, "+vo:", {"--verbose", "x", "--output"}, "'v'#0@2 -1@2", ""},
    {"L", 0, S, "vo:", {"--verbose", "x", "--output"}, "'v'#0@2 -1@2", ""},
    {"L", 0, A, "-vo:", {"x", "--output", "y", "z"}, "1=x@2 'o'#2=y@4 1=z@5 -1@5", ""},
    {"O", 0, A, "vo:", {"-verbose", "--verbose", "-o", "x"}, "'v'#0@2 'v'#0@3 'o'#2=x@5 -1@5", ""},
    {"O", 0, A, "vo:", {"-ver"}, "'v'@1 ?e@2 -1@2", "p: invalid option -- e\n"},
    {"LG", 0, A, "v", {"--verbose", "--verbose"}, "'v'#0@2 ?-@3 -1@3", "p: invalid option -- -\n"},
    // optreset mid-scan: with long names, in the middle of a cluster, in
    // stop mode, and on a vector permute mode has reordered.
    {"L", 3, A, "a", {"-a", "--verbose", "x"}, "'a'@2 'v'#0@3 'a'@2 'v'#0@3 -1@3", ""},
    {"G", 2, A, "ab", {"-ab"}, "'a'@1 'a'@1 'b'@2 -1@2", ""},
    {"G", 2, A, "+a", {"-a", "x"}, "'a'@2 'a'@2 -1@2", ""},
    {"G", 3, A, "ab", {"x", "-a", "-b"}, "'a'@2 'b'@3 'a'@2 'b'@3 -1@3", "", "-a -b x"},
    // Exact names, kept across optreset, and by getopt's calls.
    {"L", 0, A, "vo:", {"--verbo", "--verbose"}, "?<0>@2 'v'#0@3 -1@3",
     "p: unknown option '--verbo'; did you mean '--verbose'?\n", nullptr, exact},
    {"L", 0, A, "vo:", {"--ver"}, "?<0>@2 -1@2", "p: unknown option '--ver'\n", nullptr, exact},
    {"L", 0, A, "vo:", {"x", "--output=y", "--out", "z"}, "'o'#2=y@2 ?<0>@3 -1@3",
     "p: unknown option '--out'; did you mean '--output'?\n", "--output=y --out x z", exact},
    {"O", 0, A, "vo:", {"-verbose", "-verb", "-col"}, "'v'#0@2 'v'@2 ?e@3 ?<0>@4 -1@4",
     "p: invalid option -- e\np: unknown option '-col'; did you mean '-color'?\n", nullptr, exact},
    {"L", 2, A, "vo:", {"--quiet", "--qui"}, "0#4(f=1)@2 0#4(f=1)@2 ?<0>@3 -1@3",
     "p: unknown option '--qui'; did you mean '--quiet'?\n", nullptr, exact},
    {"GL", 2, A, "-", {"--verb", "x"}, "?-@2 ?<0>@2 1=x@3 -1@3",
     "p: invalid option -- -\np: unknown option '--verb'; did you mean '--verbose'?\n", nullptr, exact},
};

enum class via { standard, state };

// The call n of the row's function, through the standard interface or
// through st; either way a bystander state must not change, and a state's
// call must leave the public variables (optreset included) alone.  The
// state's public fields take over what the variables hold before the call
// and hand back what it left, so that one trace serves both.
step row_step(const row &r, via how, optscan_state &st)
{
    auto n = std::make_shared<int>(0);
    return [&r, how, &st, n](int argc, char **argv, std::string &extra) {
        const char fn = nth_call(r.calls, static_cast<std::size_t>(*n));
        const bool reset = ++*n == r.reset_at;
        optscan_state bystander = OPTSCAN_STATE_INIT, bystander_was;
        std::memcpy(&bystander_was, &bystander, sizeof bystander);
        int index = untouched_index, result;
        f = untouched_flag;
        if (how == via::standard) {
            optreset = reset;
            result = fn == 'G'   ? getopt(argc, argv, r.optstring)
                     : fn == 'L' ? getopt_long(argc, argv, r.optstring, table, &index)
                                 : getopt_long_only(argc, argv, r.optstring, table, &index);
            if (optreset != 0)
                extra += "(optreset kept)";
        } else {
            st.optarg = optarg;
            st.optind = optind;
            st.opterr = opterr;
            st.optopt = optopt;
            st.optreset = reset;
            optreset = 1; // the state's call must not see it
            char *const arg_was = optarg;
            const int ind_was = optind, opt_was = optopt;
            result = fn == 'G'   ? optscan_getopt(&st, argc, argv, r.optstring)
                     : fn == 'L' ? optscan_getopt_long(&st, argc, argv, r.optstring, table, &index)
                                 : optscan_getopt_long_only(&st, argc, argv, r.optstring, table, &index);
            if (optarg != arg_was || optind != ind_was || optopt != opt_was || optreset != 1)
                extra += "(variables changed)";
            optreset = 0;
            if (st.optreset != 0)
                extra += "(optreset kept)";
            optarg = st.optarg;
            optind = st.optind;
            optopt = st.optopt;
        }
        if (std::memcmp(&bystander, &bystander_was, sizeof bystander) != 0)
            extra += "(another state changed)";
        note_long(extra, index, f);
        return result;
    };
}

void put(env e)
{
    if (e == S)
        platform::set_env("POSIXLY_CORRECT", "1");
    else
        platform::unset_env("POSIXLY_CORRECT");
}

TEST(State, GivesWhatTheStandardFunctionsGive)
{
    const char *was = std::getenv("POSIXLY_CORRECT");
    const std::string saved = was != nullptr ? was : "";
    for (const row &r : rows)
        for (int err : {1, 0}) {
            SCOPED_TRACE(describe(r) + (err ? "" : ", opterr 0"));
            put(r.posix);
            const int argc = static_cast<int>(r.elements.size()) + 1;
            char **by_standard = make_argv(r.elements), **by_state = make_argv(r.elements);
            const std::string before = show(by_standard, argc);
            optscan_state st = OPTSCAN_STATE_INIT;
            // Each scan with the other's flags the opposite of its own.
            optscan_setflags(nullptr, r.flags);
            optscan_setflags(&st, r.flags ^ exact);
            const outcome a = run_steps(row_step(r, via::standard, st), by_standard, argc, err);
            optscan_setflags(nullptr, r.flags ^ exact);
            optscan_setflags(&st, r.flags);
            const outcome b = run_steps(row_step(r, via::state, st), by_state, argc, err);
            EXPECT_EQ(optscan_setflags(nullptr, 0), r.flags ^ exact);
            EXPECT_EQ(optscan_setflags(&st, 0), r.flags);
            EXPECT_EQ(a.trace, r.trace) << "getopt and its kin";
            EXPECT_EQ(b.trace, r.trace) << "through a state";
            EXPECT_EQ(a.err, err ? r.err : "");
            EXPECT_EQ(b.err, a.err);
            EXPECT_EQ(a.vector, r.after != nullptr ? r.after : before);
            EXPECT_EQ(b.vectors, a.vectors) << "the vectors after each call";
        }
    if (was != nullptr)
        platform::set_env("POSIXLY_CORRECT", saved.c_str());
    else
        platform::unset_env("POSIXLY_CORRECT");
}

// Both ways of making a state give the public variables' starting values
// and an all-zero private part, which starts a new scan whatever the vector.
TEST(State, StartingValues)
{
    const optscan_state declared = OPTSCAN_STATE_INIT;
    optscan_state spoiled;
    std::memset(&spoiled, 0x5a, sizeof spoiled);
    optscan_init(&spoiled);
    for (const optscan_state *st : {&declared, static_cast<const optscan_state *>(&spoiled)}) {
        EXPECT_EQ(st->optarg, nullptr);
        EXPECT_EQ(st->optind, 0);
        EXPECT_EQ(st->opterr, 1);
        EXPECT_EQ(st->optopt, '?');
        EXPECT_EQ(st->optreset, 0);
    }
    const auto &p = spoiled.private_;
    EXPECT_TRUE(p.prev_argv == nullptr && p.prev_argc == 0 && p.argv_index == 0 && p.argv_index2 == 0 &&
                p.opt_offset == 0 && p.dashdash == 0 && p.mode == 0 && p.nonopt == 0)
        << "optscan_init leaves a private field set";
}

// In C++ the optscan_ functions never throw, whatever the C library
// declares of its own getopt.
static_assert(noexcept(optscan_getopt(nullptr, 0, nullptr, "")), "noexcept in C++");
static_assert(noexcept(optscan_getopt_long(nullptr, 0, nullptr, "", nullptr, nullptr)), "noexcept in C++");
static_assert(noexcept(optscan_getopt_long_only(nullptr, 0, nullptr, "", nullptr, nullptr)), "noexcept in C++");
static_assert(noexcept(optscan_init(nullptr)), "noexcept in C++");

} // namespace
