// SPDX-License-Identifier: MIT
// Vectors that break the contract: a null element before argv[argc], a
// count larger or smaller than the vector, a null option string, a null
// vector, a null element 0.  The scan ends at argv[argc] or at the first
// null element, whichever comes first, reads nothing past either, and is
// the scan of the vector cut there; through getopt, a state and a scanner
// object alike.

#include <optscan/getopt.h>

#include <gtest/gtest.h>

#include "scan_util.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// In a row's vector: a null element, and an element whose text lies on an
// inaccessible page, so that reading even its first byte faults.
const char *const null_slot = nullptr;
const char *const unreadable = "#";

struct row {
    const char *optstring; // may be null
    std::vector<const char *> slots; // argv[0] first; the terminating null follows, then an inaccessible page
    int argc;
    const char *trace;
    const char *after; // slots 1.. after the scan: "null" and "#" as above
    const char *err = "";
    bool null_vector = false; // argv itself null; slots unused
};

std::string describe(const row &r)
{
    std::string s = "row " + (r.optstring ? "\"" + std::string(r.optstring) + "\"" : std::string("null")) + " /";
    if (r.null_vector)
        s += " null vector";
    for (const char *e : r.slots)
        s += e == nullptr ? std::string(" null") : " \"" + std::string(e) + "\"";
    return s + " / count " + std::to_string(r.argc);
}

const char *const missing_o = "p: option requires an argument -- o\n";

// Trace as in getopt_test.cpp: result ('x' a letter, ?x 63 with optopt x,
// 1 in-order), =optarg when not null, @optind.  The scan of each row is
// that of its vector cut at END, the first null slot or the count,
// whichever comes first; the slots from END on are never moved.
const row rows[] = {
    // A null element before argv[argc], in each mode.
    {"ab", {"p", "x", null_slot, "-a"}, 4, "-1@1", "x null -a"},
    {"ab", {"p", "-a", null_slot, "-b", "x"}, 5, "'a'@2 -1@2", "-a null -b x"},
    {"ab", {"p", "x", "-a", null_slot, "y", "-b"}, 6, "'a'@2 -1@2", "-a x null y -b"},
    {"ab", {"p", "x", "y", null_slot, unreadable}, 5, "-1@1", "x y null #"},
    {"o:", {"p", "-o", null_slot, "x"}, 4, "?o@2 -1@2", "-o null x", missing_o},
    {"o:", {"p", "x", "-o", null_slot, "y"}, 5, "?o@3 -1@2", "-o x null y", missing_o},
    {"-ab", {"p", "x", null_slot, "-a"}, 4, "1=x@2 -1@2", "x null -a"},
    {"+ab", {"p", "-a", null_slot, "x"}, 4, "'a'@2 -1@2", "-a null x"},
    {"ab", {"p", "--", null_slot, "x"}, 4, "-1@2", "-- null x"},
    // A count larger than the vector: its terminating null ends the scan,
    // and the slot behind it is inaccessible.
    {"ab", {"p", "-a", "x"}, 5, "'a'@2 -1@2", "-a x"},
    {"ab", {"p", "x", "-a"}, 4, "'a'@2 -1@2", "-a x"},
    {"+ab", {"p", "-a"}, 4, "'a'@2 -1@2", "-a"},
    {"-ab", {"p", "x"}, 4, "1=x@2 -1@2", "x"},
    {"o:", {"p", "-o"}, 4, "?o@2 -1@2", "-o", missing_o},
    // A count smaller than the vector: nothing from argv[argc] on is read.
    {"ab", {"p", "-a", "-b", "x"}, 2, "'a'@2 -1@2", "-a -b x"},
    {"ab", {"p", "-a", unreadable, unreadable}, 2, "'a'@2 -1@2", "-a # #"},
    {"ab", {"p", "x", "-a", "y"}, 2, "-1@1", "x -a y"},
    {"ab", {"p", "x", "y", "-a"}, 3, "-1@1", "x y -a"},
    {"ab", {"p", "x", "-a", "-b"}, 3, "'a'@2 -1@2", "-a x -b"},
    {"o:", {"p", "-o", "x"}, 2, "?o@2 -1@2", "-o x", missing_o},
    {"o:", {"p", "-o", unreadable}, 2, "?o@2 -1@2", "-o #", missing_o},
    {"o:a", {"p", "-o", "-a", "x"}, 3, "?o@2 'a'@3 -1@3", "-o -a x", missing_o},
    {"-a", {"p", "x", "y"}, 2, "1=x@2 -1@2", "x y"},
    {"+a", {"p", "-a", "-a"}, 2, "'a'@2 -1@2", "-a -a"},
    {"ab", {"p", "-a", "-b"}, 1, "-1@1", "-a -b"},
    // A null option string reads as "".
    {nullptr, {"p", "x"}, 2, "-1@1", "x"},
    {nullptr, {"p", "-"}, 2, "-1@1", "-"},
    {nullptr, {"p", "-a", "x"}, 3, "?a@2 -1@2", "-a x", "p: invalid option -- a\n"},
    {nullptr, {"p", "--", "-a"}, 3, "-1@2", "-- -a"},
    // No vector: nothing to scan, optind 0.
    {"ab", {}, 2, "-1@0", "", "", true},
    {"ab", {}, 1, "-1@0", "", "", true},
    // No element 0: only the name is missing.  The elements behind it are
    // scanned as in any vector, and a line names no program.
    {"ab", {null_slot, "-a"}, 2, "'a'@2 -1@2", "-a"},
    {"s", {null_slot, "-s"}, 2, "'s'@2 -1@2", "-s"},
    {"ab", {null_slot, "-x"}, 2, "?x@2 -1@2", "-x", "invalid option -- x\n"},
    {"o:", {null_slot, "-o"}, 2, "?o@2 -1@2", "-o", "option requires an argument -- o\n"},
    {"ab", {null_slot, "x", "-ab", "y"}, 4, "'a'@1 'b'@2 -1@2", "-ab x y"},
    {"o:", {null_slot, "-o", "-a", "out"}, 4, "'o'=out@2 ?a@4 -1@4", "-o -a out", "invalid option -- a\n"},
    {"ab", {null_slot}, 1, "-1@1", ""},
    {"ab", {null_slot, null_slot, "-a"}, 3, "-1@1", "null -a"},
    {"ab", {"p", null_slot, "-a"}, 3, "-1@1", "null -a"},
};

// One call of the scanner under test; optarg and optind as it left them.
struct result {
    int r;
    char *arg;
    int ind;
    int opt;
};
using call_fn = std::function<result(int argc, char **argv, const char *optstring)>;

char **vector_of(const row &r)
{
    if (r.null_vector)
        return nullptr;
    std::vector<char *> v;
    for (const char *e : r.slots)
        v.push_back(e == nullptr ? nullptr : e == unreadable ? static_cast<char *>(platform::guarded(0)) : keep(e));
    return place(v);
}

std::string slots_after(char **argv, const row &r)
{
    std::string s;
    for (std::size_t i = 1; i < r.slots.size(); ++i) {
        const char *e = argv[i];
        s += (i > 1 ? " " : "");
        s += e == nullptr ? std::string("null") : r.slots[i] == unreadable ? std::string("#") : std::string(e);
    }
    return s;
}

// Runs every row on a fresh vector through one way of calling: to -1 (at
// most 16 calls), then once more, which must give -1 again and change
// nothing.  Slots that stand behind END, the unreadable ones included,
// keep their pointers.
void check_rows(const call_fn &call)
{
    opterr = 1;
    for (const row &r : rows) {
        SCOPED_TRACE(describe(r));
        char **argv = vector_of(r);
        std::vector<char *> given;
        if (argv != nullptr)
            given.assign(argv, argv + r.slots.size());
        std::string trace;
        result k{};
        const std::string err = stderr_of([&] {
            for (int n = 0; n < 16; ++n) {
                k = call(r.argc, argv, r.optstring);
                trace += (n ? " " : "") +
                         (k.r == -1 ? std::string("-1")
                          : k.r == '?' ? "?" + letter(k.opt)
                          : k.r == 1   ? std::string("1")
                                       : "'" + letter(k.r) + "'") +
                         (k.arg ? "=" + std::string(k.arg) : std::string()) + "@" + std::to_string(k.ind);
                if (k.r == -1)
                    break;
            }
            const result again = call(r.argc, argv, r.optstring);
            EXPECT_EQ(again.r, -1) << "call after the end";
            EXPECT_EQ(again.ind, k.ind) << "call after the end";
        });
        EXPECT_EQ(trace, r.trace);
        EXPECT_EQ(err, r.err);
        if (argv == nullptr)
            continue;
        EXPECT_EQ(slots_after(argv, r), r.after);
        std::size_t end = 1; // element 0 is never moved, whatever it is
        while (end < r.slots.size() && static_cast<int>(end) < r.argc && given[end] != nullptr)
            ++end;
        for (std::size_t i = end; i < r.slots.size(); ++i)
            EXPECT_EQ(argv[i], given[i]) << "slot " << i << " behind the end of the scan moved";
        EXPECT_EQ(argv[r.slots.size()], nullptr);
    }
}

// Through a pointer: a platform's <getopt.h> may declare the option string
// never null (glibc's does), and a direct call with a null one would then
// break that declaration rather than test the library.
int (*const standard_getopt)(int, char *const *, const char *) = getopt;

TEST(BrokenVectors, Getopt)
{
    check_rows([](int argc, char **argv, const char *os) {
        optind = stale_optind;
        optarg = stale;
        const int r = standard_getopt(argc, argv, os);
        return result{r, optarg, optind, optopt};
    });
}

TEST(BrokenVectors, State)
{
    auto st = std::make_shared<optscan_state>();
    optscan_init(st.get());
    check_rows([st](int argc, char **argv, const char *os) {
        st->optind = stale_optind;
        st->optarg = stale;
        const int r = optscan_getopt(st.get(), argc, argv, os);
        return result{r, st->optarg, st->optind, st->optopt};
    });
}

// A scanner object per vector, kept alive until the next row's.
TEST(BrokenVectors, ScannerObject)
{
    auto current = std::make_shared<std::unique_ptr<optscan::scanner>>();
    auto of = std::make_shared<char **>(nullptr);
    auto count = std::make_shared<int>(-1);
    check_rows([current, of, count](int argc, char **argv, const char *os) {
        if (*current == nullptr || *of != argv || *count != argc) {
            *current = std::make_unique<optscan::scanner>(argc, argv, os);
            *of = argv;
            *count = argc;
        }
        optscan::scanner &s = **current;
        const int r = s.next();
        return result{r, s.arg(), s.index(), s.error_letter()};
    });
}

// The long options' lines without a program name, through getopt_long, a
// state and a scanner object with a table: each names no program, and the
// scan is that of any vector.
TEST(BrokenVectors, LongLinesWithoutAName)
{
    static const option table[] = {
        {"verbose", no_argument, nullptr, 'v'},
        {"output", required_argument, nullptr, 'o'},
        {nullptr, 0, nullptr, 0},
    };
    const std::vector<char *> slots = {nullptr, keep("--verbse"), keep("--out=x"), keep("--verbose=1"),
                                       keep("--output")};
    const char *const want_trace = "?0@2 'o'=x@3 ?v@4 ?o@5 -1@5";
    const char *const want_err = "unknown option '--verbse'; did you mean '--verbose'?\n"
                                 "option '--verbose' takes no argument\n"
                                 "option '--output' requires an argument\n";
    const auto step = [](int r, const char *arg, int ind, int opt) {
        return (r == -1 ? std::string("-1") : r == '?' ? "?" + (opt ? letter(opt) : "0") : "'" + letter(r) + "'") +
               (arg ? "=" + std::string(arg) : std::string()) + "@" + std::to_string(ind);
    };
    const int argc = static_cast<int>(slots.size());
    std::string trace;
    opterr = 1;
    std::string err = stderr_of([&] {
        char **argv = place(slots);
        for (int r = 0; r != -1;) {
            r = getopt_long(argc, argv, "", table, nullptr);
            trace += (trace.empty() ? "" : " ") + step(r, optarg, optind, optopt);
        }
    });
    EXPECT_EQ(trace, want_trace) << "getopt_long";
    EXPECT_EQ(err, want_err) << "getopt_long";

    trace.clear();
    err = stderr_of([&] {
        char **argv = place(slots);
        optscan_state st = OPTSCAN_STATE_INIT;
        for (int r = 0; r != -1;) {
            r = optscan_getopt_long(&st, argc, argv, "", table, nullptr);
            trace += (trace.empty() ? "" : " ") + step(r, st.optarg, st.optind, st.optopt);
        }
    });
    EXPECT_EQ(trace, want_trace) << "a state";
    EXPECT_EQ(err, want_err) << "a state";

    trace.clear();
    err = stderr_of([&] {
        optscan::scanner s(argc, place(slots), "", table);
        for (int r = 0; r != -1;) {
            r = s.next();
            trace += (trace.empty() ? "" : " ") + step(r, s.arg(), s.index(), s.error_letter());
        }
    });
    EXPECT_EQ(trace, want_trace) << "a scanner object";
    EXPECT_EQ(err, want_err) << "a scanner object";
}

} // namespace
