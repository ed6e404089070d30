// SPDX-License-Identifier: MIT
// Diagnostic lines from several threads, each scanning on a state of its
// own into the one standard error: every line must arrive whole, so that
// the file holds exactly the lines written, however the threads ran.
// Some lines are longer than any buffer a line could be composed in.

#include <optscan/getopt.h>

#include <gtest/gtest.h>

#include "platform.h"

#include <atomic>
#include <cstdio>
#include <cstddef>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int threads = 8;
constexpr int rounds = 600;
constexpr int long_every = 20; // rounds between the scans with long lines

// Several KB: far beyond a line composed on the stack.
const std::string huge_name = std::string(6000, 'n') + "x";
const std::string huge_a = "long" + std::string(3000, 'a') + "1", huge_b = "long" + std::string(3000, 'a') + "2";

const option table[] = {
    {"verbose", no_argument, nullptr, 'v'},
    {"version", no_argument, nullptr, 'V'},
    {"output", required_argument, nullptr, 'o'},
    {huge_a.c_str(), no_argument, nullptr, 'a'},
    {huge_b.c_str(), no_argument, nullptr, 'b'},
    {nullptr, 0, nullptr, 0},
};

// One thread's vectors and the lines each scan of them writes.
struct scans {
    std::string name;
    std::vector<std::string> letters{"-x", "-q", "-b"};
    std::vector<std::string> longs{"--ver", "--outptu", "--zzz", "--verbose=1", "--output"};
    std::vector<std::string> huge{"--" + huge_name + "=1", "--long"};
    std::vector<std::string> letter_lines, long_lines, huge_lines;

    explicit scans(int k) : name("t" + std::to_string(k))
    {
        const std::string p = name + ": ";
        letter_lines = {p + "invalid option -- x", p + "invalid option -- q", p + "option requires an argument -- b"};
        long_lines = {p + "ambiguous option '--ver' (--verbose, --version)",
                      p + "unknown option '--outptu'; did you mean '--output'?", p + "unknown option '--zzz'",
                      p + "option '--verbose' takes no argument", p + "option '--output' requires an argument"};
        huge_lines = {p + "unknown option '--" + huge_name + "'",
                      p + "ambiguous option '--long' (--" + huge_a + ", --" + huge_b + ")"};
    }
};

// A vector of its own per scan kind: name first, the elements, the null.
struct vector {
    std::vector<std::string> texts;
    std::vector<char *> v;
    vector(const std::string &name, const std::vector<std::string> &elements) : texts{name}
    {
        texts.insert(texts.end(), elements.begin(), elements.end());
        for (std::string &t : texts)
            v.push_back(&t[0]);
        v.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(texts.size()); }
    char **argv() { return v.data(); }
};

// Scans to the end on a fresh state; every call's line goes to stderr.
int scan_to_end(vector &v, bool with_table)
{
    optscan_state st;
    optscan_init(&st);
    int calls = 0;
    while ((with_table ? optscan_getopt_long(&st, v.argc(), v.argv(), "ab:", table, nullptr)
                       : optscan_getopt(&st, v.argc(), v.argv(), "ab:")) != -1)
        ++calls;
    return calls;
}

std::string shown(std::string line)
{
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line.size() > 90 ? line.substr(0, 90) + "..." : line;
}

TEST(DiagnosticLines, WholeFromSeveralThreads)
{
    // Lines longer than any buffer go out in pieces under the stream's lock:
    // where the runtime's fwrite does not wait for that lock, nothing can
    // keep them whole, and they would tear the others too.
    const bool with_long_lines = platform::stream_lock_holds_off_writers();
    if (!with_long_lines)
        std::printf("lines longer than a buffer left out: this C runtime's fwrite does not wait for the "
                    "stream's lock\n");
    std::vector<scans> all;
    std::map<std::string, long> expected;
    for (int k = 0; k < threads; ++k) {
        all.emplace_back(k);
        const scans &s = all.back();
        for (const std::string &l : s.letter_lines)
            expected[l + "\n"] += rounds;
        for (const std::string &l : s.long_lines)
            expected[l + "\n"] += rounds;
        for (const std::string &l : s.huge_lines)
            if (with_long_lines)
                expected[l + "\n"] += rounds / long_every;
    }

    std::string text;
    std::atomic<int> ready{0};
    {
        platform::stderr_capture cap;
        std::vector<std::thread> pool;
        for (int k = 0; k < threads; ++k)
            pool.emplace_back([&all, &ready, k, with_long_lines] {
                scans &s = all[static_cast<std::size_t>(k)];
                vector letters(s.name, s.letters), longs(s.name, s.longs), huge(s.name, s.huge);
                ++ready;
                while (ready.load() < threads) // all start at once, for the most overlap
                    std::this_thread::yield();
                for (int r = 0; r < rounds; ++r) {
                    scan_to_end(letters, false);
                    scan_to_end(longs, true);
                    if (with_long_lines && r % long_every == 0)
                        scan_to_end(huge, true);
                }
            });
        for (std::thread &t : pool)
            t.join();
        text = cap.take();
    }

    std::map<std::string, long> got;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
        ++got[text.substr(at, end - at)];
        at = end;
    }
    long torn = 0, lines = 0;
    std::string report;
    for (const auto &[line, n] : got) {
        lines += n;
        const auto it = expected.find(line);
        if (it == expected.end()) {
            torn += n;
            if (report.size() < 2000)
                report += "  unexpected x" + std::to_string(n) + ": " + shown(line) + "\n";
        } else if (it->second != n) {
            report += "  " + std::to_string(n) + " times, not " + std::to_string(it->second) + ": " + shown(line) + "\n";
        }
    }
    for (const auto &[line, n] : expected)
        if (got.count(line) == 0)
            report += "  missing x" + std::to_string(n) + ": " + shown(line) + "\n";
    EXPECT_TRUE(got == expected) << lines << " lines read, " << torn << " of them not a line written:\n" << report;
}

} // namespace
