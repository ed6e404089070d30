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
#include <map>
#include <utility>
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

// The same scans through the wide interface.  Each element is widened
// unit by unit (the byte b becomes the code unit b) into a vector of its
// own, scanned on a wide state, and what the call did is brought back: the
// order of the vector, optarg at the same offset of the same element,
// optind and optopt; opterr, optopt and optreset go in as they do to
// getopt.  So every check of run_steps, and of scan_check.h, holds the
// wide scan to the rules of the narrow one.  A mirror serves the scans of
// one state: a vector at the address of one it has seen, with other
// elements, gets a wide vector of its own, and so a new scan, as it would
// for the narrow scan after another vector.
class wide_mirror {
public:
    int getopt(int argc, char **argv, const char *optstring)
    {
        return call(argc, argv, [&](wchar_t **w) { return optscan_wgetopt(&st_, argc, w, widen(optstring)); });
    }
    int getopt_long(int argc, char **argv, const char *optstring, const option *table, int *index)
    {
        return call(argc, argv, [&](wchar_t **w) {
            return optscan_wgetopt_long(&st_, argc, w, widen(optstring), wide_table(table), index);
        });
    }
    int getopt_long_only(int argc, char **argv, const char *optstring, const option *table, int *index)
    {
        return call(argc, argv, [&](wchar_t **w) {
            return optscan_wgetopt_long_only(&st_, argc, w, widen(optstring), wide_table(table), index);
        });
    }
    // The standard names' flags, as their state has them.
    void take_names_flags()
    {
        const int flags = optscan_setflags(nullptr, 0);
        optscan_setflags(nullptr, flags);
        optscan_wsetflags(&st_, flags);
    }
    int setflags(int flags) { return optscan_wsetflags(&st_, flags); }

    // A text widened, kept for the program's life in a block of exactly its
    // size; the same text gives the same copy.
    static const wchar_t *widen(const char *s)
    {
        if (s == nullptr)
            return nullptr;
        static std::map<std::string, std::unique_ptr<wchar_t[]>> texts;
        auto &w = texts[s];
        if (w == nullptr) {
            const std::size_t n = std::strlen(s);
            w.reset(new wchar_t[n + 1]);
            for (std::size_t i = 0; i <= n; ++i)
                w[i] = static_cast<wchar_t>(static_cast<unsigned char>(s[i]));
        }
        return w.get();
    }
    // The table with its names widened, made afresh for each call: the
    // scanner keeps no entry from one call to the next.
    const optscan_woption *wide_table(const option *t)
    {
        if (t == nullptr)
            return nullptr;
        table_.clear();
        for (const option *o = t;; ++o) {
            table_.push_back({widen(o->name), o->has_arg, o->flag, o->val});
            if (o->name == nullptr)
                break;
        }
        return table_.data();
    }

private:
    struct mirror {
        wchar_t **argv;
        std::map<const wchar_t *, char *> narrow; // each wide element's narrow one
    };

    template <class Scan> int call(int argc, char **argv, Scan scan)
    {
        st_.opterr = opterr;
        st_.optopt = optopt;
        st_.optreset = optreset;
        if (argc <= 0 || argv == nullptr) { // nothing to mirror, and nothing may be read
            const int result = scan(nullptr);
            optarg = st_.optarg == nullptr ? nullptr : optarg;
            optind = st_.optind;
            optopt = st_.optopt;
            optreset = st_.optreset;
            return result;
        }
        mirror &m = mirror_of(argc, argv);
        const int result = scan(m.argv);
        for (int i = 0; i < argc; ++i)
            argv[i] = m.narrow.at(m.argv[i]);
        optarg = nullptr;
        if (st_.optarg != nullptr) {
            auto at = m.narrow.upper_bound(st_.optarg);
            --at;
            optarg = at->second + (st_.optarg - at->first);
        }
        optind = st_.optind;
        optopt = st_.optopt;
        optreset = st_.optreset;
        return result;
    }

    // The wide vector of a narrow one: the same elements in a heap block of
    // exactly its size, never freed, so that no two get one address (and a
    // sanitizer sees a read past its end), made when the scan first meets
    // it.  Not in guarded pages: a long run of scans would take a page and
    // its guard for each, which Windows gives in 64 KiB steps.
    mirror &mirror_of(int argc, char **argv)
    {
        mirror &m = mirrors_[{argv, argc}];
        if (m.argv != nullptr && !same_elements(m, argc, argv))
            m = mirror{};
        if (m.argv == nullptr) {
            m.argv = vectors_.emplace_back(new wchar_t *[static_cast<std::size_t>(argc) + 1]).get();
            for (int i = 0; i < argc; ++i) {
                const std::size_t n = std::strlen(argv[i]);
                wchar_t *w = texts_.emplace_back(new wchar_t[n + 1]).get();
                for (std::size_t k = 0; k <= n; ++k)
                    w[k] = static_cast<wchar_t>(static_cast<unsigned char>(argv[i][k]));
                m.argv[i] = w;
                m.narrow[w] = argv[i];
            }
            m.argv[argc] = nullptr;
        }
        return m;
    }

    // Whether m still mirrors argv: the same element pointers, in any
    // order, with the same texts.
    static bool same_elements(const mirror &m, int argc, char **argv)
    {
        std::map<const char *, const wchar_t *> wide_of;
        for (const auto &[w, n] : m.narrow)
            wide_of[n] = w;
        if (wide_of.size() != static_cast<std::size_t>(argc))
            return false;
        for (int i = 0; i < argc; ++i) {
            auto at = wide_of.find(argv[i]);
            if (at == wide_of.end())
                return false;
            const char *n = argv[i];
            const wchar_t *w = at->second;
            for (; *n != '\0' && *w == static_cast<wchar_t>(static_cast<unsigned char>(*n)); ++n, ++w) {
            }
            if (*n != '\0' || *w != 0)
                return false;
        }
        return true;
    }

    optscan_wstate st_ = OPTSCAN_WSTATE_INIT;
    std::vector<optscan_woption> table_;
    std::map<std::pair<char **, int>, mirror> mirrors_;
    std::vector<std::unique_ptr<wchar_t[]>> texts_;
    std::vector<std::unique_ptr<wchar_t *[]>> vectors_;
};

// What a wide scan writes for the narrow line `narrow`: each byte is a
// character of its own value (Latin-1), so under UTF-8 those above 127 take
// two bytes.
[[maybe_unused]] std::string utf8_of_latin1(const std::string &narrow)
{
    std::string s;
    for (unsigned char b : narrow) {
        if (b < 0x80) {
            s += static_cast<char>(b);
        } else {
            s += static_cast<char>(0xC0 | b >> 6);
            s += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return s;
}

// Holds the diagnostics of a wide scan to the narrow row's, under `enc`.
// Without UTF-8, a line beyond ASCII comes out in the platform's "C"
// encoding, which the rows do not say.
[[maybe_unused]] void expect_wide_err(const std::string &got, const std::string &narrow,
                                      const platform::wide_encoding &enc)
{
    if (enc.ok()) {
        EXPECT_EQ(got, utf8_of_latin1(narrow)) << "the wide scan's diagnostics";
    } else if (std::all_of(narrow.begin(), narrow.end(), [](char ch) { return (ch & 0x80) == 0; })) {
        EXPECT_EQ(got, narrow) << "the wide scan's diagnostics";
    }
}

} // namespace

#endif // OPTSCAN_TESTS_SCAN_UTIL_H
