/* SPDX-License-Identifier: MIT */
// Vectors, stderr capture and a checked run of getopt (or of any call of
// the same kind) for the in-process scanner tests.
#ifndef OPTSCAN_TESTS_SCAN_UTIL_H
#define OPTSCAN_TESTS_SCAN_UTIL_H

#include <gtest/gtest.h>
#include <optscan/getopt.h>

#include "platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fresh guarded memory per vector, never freed, so no two scans share an
// address. The terminating null is the last word before an inaccessible
// page: reading or moving anything past it faults.
char **place(const std::vector<char *> &elems)
{
    const std::size_t slots = elems.size() + 1;
    char **argv = static_cast<char **>(platform::guarded(slots * sizeof(char *))) - slots;
    for (std::size_t i = 0; i < elems.size(); ++i)
        argv[i] = elems[i];
    argv[elems.size()] = nullptr;
    return argv;
}

// Element texts live as long as the program, each in a heap block of
// exactly its size, so that a sanitizer sees a read on either side of one.
char *keep(const char *s)
{
    static std::vector<std::unique_ptr<char[]>> texts;
    const std::size_t size = std::strlen(s) + 1;
    char *text = texts.emplace_back(new char[size]).get();
    std::memcpy(text, s, size);
    return text;
}

// Vector "p" followed by the elements.
[[maybe_unused]] char **make_argv(const std::vector<const char *> &elements)
{
    std::vector<char *> v{keep("p")};
    for (const char *e : elements)
        v.push_back(keep(e));
    return place(v);
}

// What f writes to standard error, through the stream or descriptor 2.
template <class F> std::string stderr_of(F f)
{
    platform::stderr_capture cap;
    f();
    return cap.take();
}

std::string letter(int c)
{
    return c > 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(c) + ">";
}

std::string show(char *const *argv, int argc)
{
    std::string s;
    for (int i = 1; i < argc; ++i)
        s += (i > 1 ? " " : "") + (argv[i][0] ? std::string(argv[i]) : "''");
    return s;
}

// Left in optarg and optind before every call: the scanner must overwrite both.
char stale[] = "stale";
constexpr int stale_optind = -77;
// optopt at the start of every scan, so that an unchanged optopt shows.
constexpr int fresh_optopt = '#';

struct outcome {
    std::string trace;   // "'a'@1 'k'=foo@2 ?o@2 -1@3"
    std::string vectors; // after each call: "-a y x | -a x y"
    std::string err;
    std::string vector;  // the elements behind "p" after the scan
    std::vector<char *> args; // optarg after each call
    int end = 0;              // optind after -1
};

// One call of the scanner under test on (argc, argv); it may add to the
// call's trace what getopt's trace does not show, between the result and
// "=optarg".
using step = std::function<int(int, char **, std::string &extra)>;

// For the table rows that mix the three functions: the one a row's calls
// names for call n (G getopt, L getopt_long, O getopt_long_only; the last
// goes on), and what a long call adds to the trace: #i when *longindex was
// written, (f=N) when the flag was.  Both start each call untouched.
constexpr int untouched_index = -5, untouched_flag = 99;

inline char nth_call(const char *calls, std::size_t n)
{
    const std::size_t last = std::char_traits<char>::length(calls) - 1;
    return calls[std::min(n, last)];
}

inline void note_long(std::string &extra, int index, int flag)
{
    if (index != untouched_index)
        extra += "#" + std::to_string(index);
    if (flag != untouched_flag)
        extra += "(f=" + std::to_string(flag) + ")";
}

// Calls step until -1 (at most 64 times), then once more after writing 1
// into optind, which must change nothing. Checks on the way what holds for
// every call: optopt changes only with result 63, optarg points into the
// vector, the strings stay, and the vector only ever holds its own elements.
outcome run_steps(const step &call, char **argv, int argc, int err = 1)
{
    std::vector<std::string> texts(argv, argv + argc);
    std::vector<char *> given(argv, argv + argc);
    outcome o;
    opterr = err;
    optopt = fresh_optopt;
    o.err = stderr_of([&] {
        int r = 0;
        for (int n = 0; n < 64 && r != -1; ++n) {
            const int before = optopt;
            optarg = stale;
            optind = stale_optind;
            std::string extra;
            r = call(argc, argv, extra);
            std::string t = r == -1  ? "-1"
                            : r == '?' ? "?" + letter(optopt)
                            : r == 1   ? "1"
                            : r == 0   ? "0"
                                       : "'" + letter(r) + "'";
            t += extra;
            if (optarg != nullptr)
                t += "=" + std::string(optarg);
            o.trace += (n ? " " : "") + t + "@" + std::to_string(optind);
            o.vectors += (n ? " | " : "") + show(argv, argc);
            o.args.push_back(optarg);
            if (r != '?') {
                EXPECT_EQ(optopt, before) << "optopt changed without an error, call " << n + 1;
            }
            bool inside = optarg == nullptr;
            for (int i = 1; i < argc && !inside; ++i)
                inside = optarg >= given[i] && optarg <= given[i] + texts[i].size();
            EXPECT_TRUE(inside) << "optarg points outside the vector, call " << n + 1;
        }
        if (r != -1) {
            o.trace += " (no end)";
            return;
        }
        o.end = optind;
        const std::string v = show(argv, argc);
        optind = 1;
        optarg = stale;
        std::string extra;
        EXPECT_EQ(call(argc, argv, extra), -1) << "call after the end";
        EXPECT_EQ(extra, "") << "call after the end";
        EXPECT_EQ(optind, o.end) << "call after the end";
        EXPECT_EQ(optarg, nullptr) << "call after the end";
        EXPECT_EQ(show(argv, argc), v) << "call after the end";
    });
    o.vector = show(argv, argc);
    EXPECT_EQ(argv[0], given[0]);
    EXPECT_EQ(argv[argc], nullptr);
    EXPECT_TRUE(std::is_permutation(argv, argv + argc, given.begin())) << "elements lost or doubled";
    for (int i = 0; i < argc; ++i)
        EXPECT_EQ(std::string(given[i]), texts[i]) << "element " << i << " text changed";
    return o;
}

// The same for getopt with one option string.
[[maybe_unused]] outcome run(const char *optstring, char **argv, int argc, int err = 1)
{
    return run_steps([optstring](int c, char **v, std::string &) { return getopt(c, v, optstring); }, argv, argc,
                     err);
}

} // namespace

#endif // OPTSCAN_TESTS_SCAN_UTIL_H
