// SPDX-License-Identifier: MIT
// Diagnostic lines as they leave a process: a child program makes the
// library write its lines and then ends at once, flushing nothing, its
// standard error a channel that keeps each write apart.  Every line must
// have left during its call, whatever buffering the stream has, in order
// with the program's own output before it and the direct write after it;
// a line of up to 256 bytes (the one-write size the manual names) in one
// write of its own, a longer one in writes of its own.  Nothing here
// flushes the child's stream, which is how a test in the same process
// would miss a line left in the buffer.

#include <gtest/gtest.h>

#include "platform.h"
#include "process.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::size_t one_write = 256;

// A part of what the child's standard error must receive.
struct segment {
    std::string label;
    std::string bytes; // as the program writes them, before the text mode's translation
    bool one_write;    // must arrive in one write, and one of its own
};

// An element the child scans and the line the library writes for it.
struct row {
    std::string element;
    segment line;
};

// An unknown long option whose line is `size` bytes, newline included.
row unknown(std::size_t size)
{
    const std::string head = "child: unknown option '--", tail = "'\n";
    const std::string name(size - head.size() - tail.size(), 'z'); // too long to be compared for a suggestion
    return {"--" + name, {"a line of " + std::to_string(size) + " bytes", head + name + tail, size <= one_write}};
}

// In the order the child scans them.
std::vector<row> rows()
{
    std::vector<row> r = {
        {"-x", {"an invalid letter", "child: invalid option -- x\n", true}},
        {"-b", {"a letter's missing argument", "child: option requires an argument -- b\n", true}},
        {"--ver", {"an ambiguous name", "child: ambiguous option '--ver' (--verbose, --version)\n", true}},
        {"--outptu", {"a suggestion", "child: unknown option '--outptu'; did you mean '--output'?\n", true}},
        {"--verbose=1", {"an argument not taken", "child: option '--verbose' takes no argument\n", true}},
    };
    for (std::size_t size : {one_write - 1, one_write, one_write + 1, std::size_t{3000}})
        r.push_back(unknown(size));
    // Last: nothing behind it to take as its argument.
    r.push_back({"--output", {"a name's missing argument", "child: option '--output' requires an argument\n", true}});
    return r;
}

// Where the writes begin and end, as offsets into what arrived.
std::set<std::size_t> write_edges(const std::vector<std::size_t> &writes)
{
    std::set<std::size_t> edges{0};
    std::size_t at = 0;
    for (std::size_t n : writes)
        edges.insert(at += n);
    return edges;
}

std::string shown(const std::vector<std::size_t> &writes)
{
    std::string r;
    for (std::size_t n : writes)
        r += (r.empty() ? "" : " ") + std::to_string(n);
    return r;
}

TEST(DiagnosticWrites, LeaveTheProcessDuringTheCallWholeAndInOrder)
{
    const std::vector<row> scanned = rows();
    // The char scan and the wide one; the stream's buffering, "small"
    // shorter than most lines.
    for (const char *scan : {"char", "wide"})
    for (const char *buffering : {"default", "full", "line", "none", "small"}) {
        // The program's own output left in the stream before the lines:
        // none, or nearly a full buffer, so that a line that joined it
        // there would be cut at the buffer's end.
        for (std::size_t own : {std::size_t{0}, std::size_t{4000}}) {
            SCOPED_TRACE(std::string(scan) + " scan, buffering " + buffering + ", " + std::to_string(own) +
                         " bytes of own output");
            std::vector<std::string> elements{"child", scan, buffering, std::to_string(own), "ab:"};
            std::vector<segment> expected;
            if (own > 0)
                expected.push_back({"the program's own output", std::string(own - 1, 'o') + "\n", false});
            for (const row &r : scanned) {
                elements.push_back(r.element);
                expected.push_back(r.line);
            }
            for (segment &e : expected)
                e.bytes = process::text(e.bytes);
            expected.push_back({"the direct write after the scan", "[end]", true});

            const process::Outcome o = process::run(elements, false, process::Sink::pipe, process::Sink::messages);
            ASSERT_EQ(o.error, "");
            ASSERT_EQ(o.ended_by, "");
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(o.status, static_cast<int>(scanned.size()));

            std::string all;
            for (const segment &e : expected)
                all += e.bytes;
            EXPECT_EQ(o.err, all);
            if (o.err != all)
                continue; // the writes' edges would not line up with the parts
            const std::set<std::size_t> edges = write_edges(o.err_writes);
            std::string report;
            std::size_t at = 0;
            for (const segment &e : expected) {
                const std::size_t end = at + e.bytes.size();
                const bool apart = edges.count(at) == 1 && edges.count(end) == 1;
                const bool whole = edges.lower_bound(at + 1) == edges.lower_bound(end);
                if (!apart || (e.one_write && !whole))
                    report += "  " + e.label + ": bytes " + std::to_string(at) + " to " + std::to_string(end) +
                              (e.one_write ? " are not one write of their own\n" : " are not writes of their own\n");
                at = end;
            }
            EXPECT_EQ(report, "") << "the writes' sizes: " << shown(o.err_writes);
        }
    }
}

// A test process that dies while its standard error is captured must say
// so on the real one, where CTest's log shows it: what the capture held
// and had not given, then what ended the process.  What the capture gave
// already is not repeated.
TEST(DiagnosticWrites, DeathWhileCapturedReachesTheRealStandardError)
{
    struct {
        const char *how;
        const char *posix, *windows; // the line that names the end, as far as it is fixed
    } cases[] = {
        {"abort", "[capture] the process died of signal 6 (SIGABRT)", "[capture] the process aborted (SIGABRT)"},
        {"fault", "[capture] the process died of signal 11 (SIGSEGV) at 0x",
         "[capture] the process died of the unhandled exception 0xc0000005 at 0x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        const process::Outcome o = process::run({"child", "crash", c.how}, false, process::Sink::pipe, process::Sink::pipe);
        ASSERT_EQ(o.error, "");
        EXPECT_TRUE(o.ended_by != "" || (o.status != 0 && o.status != 255)) << "the child exited " << o.status;
#ifdef _WIN32
        const std::string end = c.windows;
#else
        const std::string end = c.posix;
#endif
        // Written past the stream's text mode, as the capture's file holds it.
        const std::string told =
            "\n[capture] standard error was captured when the process died; it held:\nheld by the capture\n" + end;
        EXPECT_NE(o.err.find(told), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find("taken by the capture"), std::string::npos) << o.err;
        // Standard output is the crash handler's: Wine's debugger writes its backtrace there.
    }
}

// Test processes that start together make their capture's files
// together: each must get a file of its own, every time.
TEST(DiagnosticWrites, CaptureFilesOfProcessesStartedTogether)
{
    if (const char *why = platform::no_threads())
        GTEST_SKIP() << why;
    constexpr int children = 4;
    std::vector<process::Outcome> o(children);
    platform::on_threads(children, [&](int i) {
        o[static_cast<std::size_t>(i)] = process::run({"child", "files", "300"}, false, process::Sink::pipe,
                                                      process::Sink::pipe);
    });
    for (int i = 0; i < children; ++i) {
        const process::Outcome &c = o[static_cast<std::size_t>(i)];
        SCOPED_TRACE("child " + std::to_string(i));
        EXPECT_EQ(c.error, "");
        EXPECT_EQ(c.ended_by, "");
        EXPECT_EQ(c.status, 0) << "files it could not make";
        EXPECT_EQ(c.out + c.err, "");
    }
}

} // namespace
