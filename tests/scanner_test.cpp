// SPDX-License-Identifier: MIT
// Scanner objects: each scan is its own, apart from getopt's and from each
// other's.

#include <optscan/getopt.h>

#include <gtest/gtest.h>

#include "platform.h" // stderr_capture, on_threads
#include "scanner_1_0.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// A writable vector that lives as long as the test: the scanner keeps
// pointers into it and permute mode reorders it.
struct vec {
    std::vector<std::string> text;
    std::vector<char *> ptr;
    explicit vec(std::vector<std::string> elements) : text(std::move(elements))
    {
        for (auto &t : text)
            ptr.push_back(t.data());
        ptr.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(text.size()); }
    char **argv() { return ptr.data(); }
};

// "r" result, "r=arg" with an argument, "?x" an error for letter x; "@i"
// is the index after the call.
template <class Scanner> std::string step(int r, const char *arg, const Scanner &s)
{
    std::string out;
    if (r == -1)
        out = "-1";
    else if (r == '?')
        out = std::string("?") + static_cast<char>(s.error_letter());
    else if (r == 1)
        out = "1";
    else
        out = static_cast<char>(r);
    if (arg != nullptr)
        out += std::string("=") + arg;
    return out + "@" + std::to_string(s.index());
}

template <class Scanner> std::string trace(Scanner &s)
{
    std::string out;
    for (int calls = 0; calls < 100; ++calls) {
        int r = s.next();
        if (!out.empty())
            out += ' ';
        out += step(r, s.arg(), s);
        if (r == -1)
            return out;
    }
    return out + " (no end)";
}

TEST(Scanner, GivesWhatGetoptGives)
{
    struct row {
        const char *optstring;
        std::vector<std::string> elements;
        const char *trace;
    } rows[] = {
        {"ab", {"p", "-ab"}, "a@1 b@2 -1@2"},
        {"a:b:", {"p", "-a", "-b", "x", "y"}, "a=x@2 b=y@5 -1@5"},
        {"-v::", {"p", "-v3", "-v", "4"}, "v=3@2 v@3 1=4@4 -1@4"},
        {"ab", {"p", "x", "-a", "y", "-b", "z"}, "a@2 b@3 -1@3"},
        {"+ab", {"p", "-a", "x", "-b"}, "a@2 -1@2"},
        {"o:", {"p", "-o"}, "?o@2 -1@2"},
    };
    for (auto &row : rows) {
        vec v(row.elements), w(row.elements);
        optscan::scanner s(v.argc(), v.argv(), row.optstring);
        s.diagnostics(false);
        EXPECT_EQ(trace(s), row.trace) << row.optstring;
        scanner_10 old(w.argc(), w.argv(), row.optstring);
        EXPECT_EQ(trace(old), row.trace) << row.optstring << ", through the 1.0 entry point";
    }
}

TEST(Scanner, LeavesThePublicVariablesAlone)
{
    optarg = nullptr;
    optind = 7;
    optopt = 'z';
    vec v({"p", "-x", "-o", "arg"});
    optscan::scanner s(v.argc(), v.argv(), "o:");
    s.diagnostics(false);
    EXPECT_EQ(trace(s), "?x@2 o=arg@4 -1@4");
    EXPECT_EQ(optarg, nullptr);
    EXPECT_EQ(optind, 7);
    EXPECT_EQ(optopt, 'z');
}

TEST(Scanner, InterleavedScansKeepTheirPlaces)
{
    vec v({"p", "-ab", "-c", "x"});
    vec w({"q", "-c", "-b"});
    optscan::scanner s(v.argc(), v.argv(), "abc");
    optscan::scanner t(w.argc(), w.argv(), "abc");
    // getopt would restart at every change of vector; objects don't.
    EXPECT_EQ(s.next(), 'a');
    EXPECT_EQ(t.next(), 'c');
    EXPECT_EQ(s.next(), 'b');
    EXPECT_EQ(getopt(w.argc(), w.argv(), "abc"), 'c');
    EXPECT_EQ(t.next(), 'b');
    EXPECT_EQ(s.next(), 'c');
    EXPECT_EQ(t.next(), -1);
    EXPECT_EQ(s.next(), -1);
    EXPECT_EQ(s.index(), 3);
    EXPECT_EQ(t.index(), 3);
}

TEST(Scanner, ScansTheSameVectorTwice)
{
    vec v({"p", "x", "-a", "y", "-b"});
    optscan::scanner first(v.argc(), v.argv(), "ab");
    EXPECT_EQ(trace(first), "a@2 b@3 -1@3");
    // The vector now stands permuted; a second scan finds the same options
    // and the same operands, in their order.
    optscan::scanner second(v.argc(), v.argv(), "ab");
    EXPECT_EQ(trace(second), "a@2 b@3 -1@3");
    std::vector<std::string> operands(second.operands().begin(), second.operands().end());
    EXPECT_EQ(operands, (std::vector<std::string>{"x", "y"}));
}

TEST(Scanner, RunsOnSeveralThreadsAtOnce)
{
    if (const char *why = platform::no_threads())
        GTEST_SKIP() << why;
    constexpr int threads = 8;
    std::vector<std::string> results(threads);
    platform::on_threads(threads, [&results](int i) {
        std::string all;
        for (int round = 0; round < 2000; ++round) {
            vec v({"p", "in", "-o", "-i", "out", "more", "-v3"});
            optscan::scanner s(v.argc(), v.argv(), "o:iv::");
            std::string t = trace(s);
            if (all.empty())
                all = t;
            else if (t != all)
                all = "differs in round " + std::to_string(round) + ": " + t;
        }
        results[i] = all;
    });
    for (auto &r : results)
        EXPECT_EQ(r, "o=out@2 i@4 v=3@5 -1@5");
}

// Before the first call an object holds what the variables start with,
// and its diagnostics are on.
TEST(Scanner, DefaultsBeforeTheFirstCall)
{
    vec v({"p", "-x"});
    optscan::scanner s(v.argc(), v.argv(), "a");
    EXPECT_EQ(s.arg(), nullptr);
    EXPECT_EQ(s.index(), 0);
    EXPECT_EQ(s.error_letter(), '?');
    EXPECT_EQ(s.long_option(), nullptr);
    platform::stderr_capture cap;
    EXPECT_EQ(s.next(), '?');
    EXPECT_EQ(cap.take(), "p: invalid option -- x\n");
}

// A stop-mode scan that ends at element 1 leaves every element behind
// element 0 an operand.
TEST(Options, OperandsFromElementOne)
{
    vec v({"p", "x", "-a", "y"});
    optscan::options opts(v.argc(), v.argv(), "+a");
    int calls = 0;
    for (auto opt : opts)
        calls += opt.letter != 0;
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(opts.scan().index(), 1);
    std::vector<std::string> operands(opts.operands().begin(), opts.operands().end());
    EXPECT_EQ(operands, (std::vector<std::string>{"x", "-a", "y"}));
}

// An iterator compares with the end either way round, equal exactly when
// the scan has ended.
TEST(Options, IteratorAndEndCompareBothWays)
{
    vec v({"p", "-a"});
    optscan::options opts(v.argc(), v.argv(), "a");
    auto it = opts.begin();
    const auto end = opts.end();
    EXPECT_TRUE(it != end && end != it);
    EXPECT_FALSE(it == end || end == it);
    ++it;
    EXPECT_TRUE(it == end && end == it);
    EXPECT_FALSE(it != end || end != it);
}

TEST(Options, RangeForAndOperands)
{
    vec v({"p", "in", "-a", "-o", "-b", "out", "more", "-bq"});
    optscan::options opts(v.argc(), v.argv(), "abo:");
    opts.scan().diagnostics(false);
    std::string seen;
    for (auto opt : opts) {
        seen += static_cast<char>(opt.letter);
        if (opt.arg != nullptr)
            seen += std::string("=") + opt.arg + ' ';
        if (opt.letter == '?')
            seen += static_cast<char>(opts.scan().error_letter());
    }
    EXPECT_EQ(seen, "ao=out bb?q");
    std::vector<std::string> operands(opts.operands().begin(), opts.operands().end());
    EXPECT_EQ(operands, (std::vector<std::string>{"in", "more"}));
    EXPECT_EQ(opts.scan().index(), v.argc() - 2);
}

// Programs written against 1.0 name the loop value's two parts, letter and
// argument, by value or through the iterator: they compile unchanged and
// scan as they did.
TEST(Options, TwoNameBindingsScanAsIn10)
{
    struct row {
        const char *optstring;
        std::vector<std::string> elements;
        const char *trace;
    } rows[] = {
        {"ab:", {"p", "-ab", "x", "y"}, "a@1 b=x@3 -1@3"},
        {"a:b:", {"p", "-a", "-b", "x", "y"}, "a=x@2 b=y@5 -1@5"},
        {"-v::", {"p", "-v3", "w", "-v"}, "v=3@2 1=w@3 v@4 -1@4"},
        {"ab", {"p", "x", "-a", "y", "-b"}, "a@2 b@3 -1@3"},
        {"o:", {"p", "-x", "-o"}, "?x@2 ?o@3 -1@3"},
    };
    for (auto &row : rows) {
        vec v(row.elements), w(row.elements);
        optscan::options by_value(v.argc(), v.argv(), row.optstring);
        by_value.scan().diagnostics(false);
        std::string seen;
        for (auto [letter, arg] : by_value)
            seen += step(letter, arg, by_value.scan()) + ' ';
        seen += "-1@" + std::to_string(by_value.scan().index());
        EXPECT_EQ(seen, row.trace) << row.optstring << ", auto [letter, arg] : options";

        optscan::options by_iterator(w.argc(), w.argv(), row.optstring);
        by_iterator.scan().diagnostics(false);
        seen.clear();
        for (optscan::options::iterator it = by_iterator.begin(); it != by_iterator.end(); ++it) {
            const auto &[letter, arg] = *it;
            seen += step(letter, arg, by_iterator.scan()) + ' ';
        }
        seen += "-1@" + std::to_string(by_iterator.scan().index());
        EXPECT_EQ(seen, row.trace) << row.optstring << ", const auto &[letter, arg] = *it";
    }
}

// An option made of two values, as 1.0 made one, has no entry; its two
// names stand for its members themselves, of their own types.
TEST(Options, OptionOfTwoValuesAsIn10)
{
    char x[] = "x";
    optscan::option o{'a', x}, p = {'b', nullptr};
    EXPECT_EQ(o.longopt, nullptr);
    EXPECT_EQ(p.longopt, nullptr);
    auto &[letter, arg] = o;
    letter = p.letter;
    arg = p.arg;
    EXPECT_EQ(o.letter, 'b');
    EXPECT_EQ(o.arg, nullptr);
    const auto [copied_letter, copied_arg] = optscan::option{'c', x};
    EXPECT_EQ(copied_letter, 'c');
    EXPECT_EQ(copied_arg, x);
    static_assert(std::tuple_size_v<optscan::option> == 2);
    static_assert(std::is_same_v<decltype(letter), int> && std::is_same_v<decltype(arg), char *>);
    static_assert(std::is_same_v<decltype(copied_letter), const int>);
    static_assert(std::is_same_v<decltype(optscan::get<1>(std::as_const(o))), char *const &>);
    static_assert(std::is_same_v<decltype(optscan::get<0>(std::move(o))), int &&>);
}

TEST(Options, InOrderOperandsComeThroughTheLoop)
{
    vec v({"p", "a", "-x", "b"});
    std::string seen;
    for (auto opt : optscan::options(v.argc(), v.argv(), "-x"))
        seen += opt.letter == 1 ? std::string(opt.arg) : std::string(1, static_cast<char>(opt.letter));
    EXPECT_EQ(seen, "axb");
}

// The operands end where the scan found the vector's end: at argv[argc],
// or at a null element before it, with argc larger than the vector.  The
// vector stands in front of an inaccessible page, so that a range reaching
// past its terminating null faults.
TEST(Options, OperandsEndWhereTheVectorEnds)
{
    struct row {
        const char *optstring;
        std::vector<const char *> elements; // the terminating null follows
        int argc;
        std::vector<std::string> operands;
    } rows[] = {
        {"a", {"p", "x", "-a"}, 5, {"x"}},
        {"a", {"p", "x", "-a", nullptr}, 5, {"x"}},
        {"a", {"p", "x", nullptr, "-a"}, 4, {"x"}},
        {"+a", {"p", "-a", nullptr, "y"}, 4, {}},
        {"-a", {"p", "x", "-a"}, 4, {}},
        {"a", {"p", "x", "y"}, 2, {"x"}},
        {"a", {"p", "x", "y"}, 3, {"x", "y"}},
    };
    for (const row &r : rows) {
        const std::size_t slots = r.elements.size() + 1;
        char **argv = static_cast<char **>(platform::guarded(slots * sizeof(char *))) - slots;
        std::vector<std::string> text;
        for (const char *e : r.elements)
            text.emplace_back(e == nullptr ? "" : e);
        for (std::size_t i = 0; i < r.elements.size(); ++i)
            argv[i] = r.elements[i] == nullptr ? nullptr : text[i].data();
        argv[r.elements.size()] = nullptr;
        optscan::options opts(r.argc, argv, r.optstring);
        for (auto opt : opts)
            static_cast<void>(opt);
        const std::vector<std::string> operands(opts.operands().begin(), opts.operands().end());
        EXPECT_EQ(operands, r.operands) << r.optstring << ", " << r.elements.size() << " elements, count " << r.argc;
    }
}

TEST(Options, EmptyVectorEndsAtOnce)
{
    char *none[] = {nullptr};
    optscan::options opts(0, none, "a");
    EXPECT_FALSE(opts.begin() != opts.end());
    EXPECT_EQ(opts.operands().begin(), opts.operands().end());
}

} // namespace
