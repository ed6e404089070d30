// SPDX-License-Identifier: MIT
// Elements longer than INT_MAX bytes, built in memory: a cluster scanned
// letter by letter to its end, and long names written whole in their
// diagnostics.  Gigabytes of memory and billions of calls: each test skips
// with its reason where the target is not 64-bit, under a sanitizer, or
// where the memory is not there.

#include <optscan/getopt.h>

#include <gtest/gtest.h>

#include "platform.h"
#include "scanner_1_0.h"

#include <algorithm> // min
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // printf: a row left out
#include <cstdlib> // getenv
#include <cstring>
#include <string>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define HUGE_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HUGE_UNDER_SANITIZER 1
#endif

namespace {

constexpr unsigned long long gib = 1ull << 30;
// The largest element of these tests, "--" and 2^32 - 1 letters, with its NUL.
constexpr unsigned long long room_bytes = (1ull << 32) + 2;

// The last `bytes` bytes in front of an inaccessible page, so that a read
// past the element's NUL faults: one region for every test, made once.
// Null, with the reason in why, where there is none.
char *room(unsigned long long bytes, std::string &why)
{
    static std::string reason;
    static char *end = [] () -> char * {
#ifdef HUGE_UNDER_SANITIZER
        reason = "under a sanitizer: billions of instrumented calls would take too long";
        return nullptr;
#endif
        if (sizeof(void *) < 8 || room_bytes >= SIZE_MAX) {
            reason = "needs a 64-bit target: an element of more than 2^31 bytes does not fit here";
            return nullptr;
        }
        const unsigned long long avail = platform::available_memory();
        if (avail == 0) {
            reason = "cannot tell the available memory on this platform";
            return nullptr;
        }
        if (avail < room_bytes + gib) {
            reason = "needs " + std::to_string((room_bytes + gib) / gib + 1) + " GiB of available memory, " +
                     std::to_string(avail / gib) + " GiB available";
            return nullptr;
        }
        return static_cast<char *>(platform::guarded(static_cast<std::size_t>(room_bytes)));
    }();
    why = reason;
    return end == nullptr ? nullptr : end - bytes;
}

// head, `letters` times fill, tail and the NUL, ending at the room's end;
// null, with the reason in why, where there is no room.
char *element(const char *head, char fill, unsigned long long letters, const char *tail, std::string &why)
{
    const std::size_t h = std::strlen(head), t = std::strlen(tail);
    char *s = room(h + letters + t + 1, why);
    if (s == nullptr)
        return nullptr;
    std::memcpy(s, head, h);
    std::memset(s + h, fill, static_cast<std::size_t>(letters));
    std::memcpy(s + h + letters, tail, t + 1);
    return s;
}

// "p" and one element, in a vector no earlier scan has used.
char **vector_of(char *element)
{
    static char p[] = "p";
    char **argv = static_cast<char **>(platform::guarded(3 * sizeof(char *))) - 3;
    argv[0] = p;
    argv[1] = element;
    argv[2] = nullptr;
    return argv;
}

// What standard error must receive: prefix, `count` times `fill`, then
// suffix; checked piece by piece as it arrives, never kept.
class line_check {
public:
    line_check(std::string prefix, char fill, unsigned long long count, std::string suffix)
        : prefix_(std::move(prefix)), suffix_(std::move(suffix)), fills_(1 << 20, fill), count_(count)
    {
    }
    void feed(const char *p, std::size_t n)
    {
        if (head_.size() < 80)
            head_.append(p, std::min<std::size_t>(n, 80 - head_.size()));
        const unsigned long long fill_at = prefix_.size(), suffix_at = fill_at + count_,
                                 total = suffix_at + suffix_.size();
        for (std::size_t i = 0; i < n && wrong_ < 0;) {
            const unsigned long long at = pos_ + i;
            std::size_t k; // bytes from i on within one part of the line
            if (at < fill_at) {
                k = std::min<std::size_t>(n - i, static_cast<std::size_t>(fill_at - at));
                differ(p + i, prefix_.data() + at, k, at);
            } else if (at < suffix_at) {
                k = static_cast<std::size_t>(std::min<unsigned long long>({n - i, suffix_at - at, fills_.size()}));
                differ(p + i, fills_.data(), k, at);
            } else if (at < total) {
                k = std::min<std::size_t>(n - i, static_cast<std::size_t>(total - at));
                differ(p + i, suffix_.data() + (at - suffix_at), k, at);
            } else {
                k = n - i; // past the line: counted below
            }
            i += k;
        }
        pos_ += n;
    }
    // "" when exactly the line arrived.
    std::string fault() const
    {
        const unsigned long long total = prefix_.size() + count_ + suffix_.size();
        if (wrong_ >= 0)
            return "byte " + std::to_string(wrong_) + " differs; the output begins: " + head_;
        if (pos_ != total)
            return std::to_string(pos_) + " bytes, not " + std::to_string(total) + "; the output begins: " + head_;
        return "";
    }

private:
    // Notes the first byte where got differs from want; at is got's place in the line.
    void differ(const char *got, const char *want, std::size_t n, unsigned long long at)
    {
        if (std::memcmp(got, want, n) == 0)
            return;
        std::size_t k = 0;
        while (got[k] == want[k])
            ++k;
        wrong_ = static_cast<long long>(at + k);
    }

    std::string prefix_, suffix_, fills_;
    unsigned long long count_, pos_ = 0;
    long long wrong_ = -1;
    std::string head_;
};

const option table[] = {
    {"verbose", no_argument, nullptr, 'v'},
    {"output", required_argument, nullptr, 'o'},
    {nullptr, 0, nullptr, 0},
};

// "-" and 2^31 + 5 letters 'a', on a state: one 'a' per call, optind 1
// until the last, 2 with it, then -1.
TEST(Huge, ClusterLongerThanIntMax)
{
    const unsigned long long letters = (1ull << 31) + 5;
    std::string why;
    char *s = element("-", 'a', letters, "", why);
    if (s == nullptr)
        GTEST_SKIP() << why;
    char **argv = vector_of(s);

    optscan_state st;
    optscan_init(&st);
    line_check nothing("", 'a', 0, "");
    platform::stderr_pipe err([&nothing](const char *p, std::size_t n) { nothing.feed(p, n); });
    unsigned long long calls = 0;
    int r;
    while ((r = optscan_getopt(&st, 2, argv, "a")) == 'a') {
        ++calls;
        if (st.optind != (calls == letters ? 2 : 1)) {
            ADD_FAILURE() << "call " << calls << " of " << letters << ": optind " << st.optind;
            break;
        }
        if (st.optarg != nullptr) {
            ADD_FAILURE() << "call " << calls << ": optarg set";
            break;
        }
        if (calls > letters)
            break;
    }
    EXPECT_EQ(calls, letters) << "calls that returned 'a'";
    EXPECT_EQ(r, -1);
    EXPECT_EQ(st.optind, 2);
    EXPECT_EQ(optscan_getopt(&st, 2, argv, "a"), -1);
    EXPECT_EQ(st.optind, 2);
    err.finish();
    EXPECT_EQ(nothing.fault(), "") << "on standard error";
}

// The same cluster through the 1.0 scanner objects' entry point, whose
// offset is an int: it reads the first INT_MAX letters, and the call that
// returns the last of them gives index 2, where the next call starts; then
// -1, the rest of the cluster left unread.  Its state is the caller's, so
// the scan starts as a scan of this vector stands after INT_MAX - 3 calls,
// rather than making them (through this entry point, about a minute).
TEST(Huge, ClusterThroughThe10EntryPoint)
{
    const unsigned long long letters = (1ull << 31) + 5;
    std::string why;
    char *s = element("-", 'a', letters, "", why);
    if (s == nullptr)
        GTEST_SKIP() << why;
    char **argv = vector_of(s);

    optscan::detail::scan_state st{};
    char *arg = nullptr;
    int ind = 0, opt = '?';
    const auto next = [&] { return optscan::detail::scan(st, 2, argv, "a", arg, ind, opt, 1); };
    ASSERT_EQ(next(), 'a');
    ASSERT_EQ(ind, 1);
    st.opt_offset = INT_MAX - 2; // the next letter is the (INT_MAX - 2)-th
    std::string trace;
    for (int n = 0; n < 5; ++n) {
        const int r = next();
        trace += (n ? " " : "") + (r == 'a' ? std::string("a") : std::to_string(r)) + "@" + std::to_string(ind);
    }
    EXPECT_EQ(trace, "a@1 a@1 a@2 -1@2 -1@2");
    EXPECT_EQ(arg, nullptr);
}

// Long names beyond INT_MAX bytes, each unknown: the line names it whole,
// up to any '='.  2^32 - 1 letters would be a length of 1 as 32 bits; they
// begin the name "output" but go on past it.  That row takes another 4 GiB
// and about half as long again as the rest: only with OPTSCAN_HUGE=all.
TEST(Huge, LongNamesWrittenWhole)
{
    struct row {
        char fill;
        unsigned long long letters;
        const char *tail;
        bool all_only;
    } rows[] = {
        {'a', (1ull << 31) + 1, "=x", false},
        {'o', (1ull << 32) - 1, "", true},
    };
    const char *huge = std::getenv("OPTSCAN_HUGE");
    const bool all = huge != nullptr && std::strcmp(huge, "all") == 0;
    for (const row &r : rows) {
        SCOPED_TRACE("\"--\", " + std::to_string(r.letters) + " letters '" + r.fill + "', \"" + r.tail + "\"");
        if (r.all_only && !all) {
            std::printf("a name of %llu bytes runs only with OPTSCAN_HUGE=all\n", r.letters);
            continue;
        }
        std::string why;
        char *s = element("--", r.fill, r.letters, r.tail, why);
        if (s == nullptr)
            GTEST_SKIP() << why;
        char **argv = vector_of(s);

        opterr = 1;
        optopt = '#';
        line_check line("p: unknown option '--", r.fill, r.letters, "'\n");
        platform::stderr_pipe err([&line](const char *p, std::size_t n) { line.feed(p, n); });
        EXPECT_EQ(getopt_long(2, argv, "a", table, nullptr), '?');
        EXPECT_EQ(optind, 2);
        EXPECT_EQ(optopt, 0);
        EXPECT_EQ(getopt_long(2, argv, "a", table, nullptr), -1);
        EXPECT_EQ(optind, 2);
        err.finish();
        EXPECT_EQ(line.fault(), "");
    }
}

} // namespace
