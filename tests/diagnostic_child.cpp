// SPDX-License-Identifier: MIT
// The program that the diagnostic write tests start: it gives standard
// error the buffering it is told, leaves output of its own in the stream,
// scans its elements so that the library writes its lines, writes a mark
// straight to the file below the stream and ends at once, flushing
// nothing.  Its exit status is the count of calls that returned '?'.
//
//   diagnostic_child SCAN BUFFERING OWN OPTSTRING ELEMENT...
//
// SCAN is "char" or "wide" (the elements widened, scanned on a wide state);
// BUFFERING is "default" (the C runtime's own choice), "full", "line",
// "none" or "small" (full, in a buffer shorter than a line); OWN is the
// count of bytes of its own output, 'o's and a newline.
//
//   diagnostic_child crash abort|fault
//
// dies while standard error is captured, by std::abort() or by reading
// memory it may not, after writing a line that the capture took and then
// one that it holds untaken.
//
//   diagnostic_child files COUNT
//
// makes and closes COUNT files of the kind standard error is captured in;
// its exit status is the count of those it could not make.

#include <optscan/getopt.h>

#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const option table[] = {
    {"verbose", no_argument, nullptr, 'v'},
    {"version", no_argument, nullptr, 'V'},
    {"output", required_argument, nullptr, 'o'},
    {nullptr, 0, nullptr, 0},
};
const optscan_woption wide_table[] = {
    {L"verbose", no_argument, nullptr, 'v'},
    {L"version", no_argument, nullptr, 'V'},
    {L"output", required_argument, nullptr, 'o'},
    {nullptr, 0, nullptr, 0},
};

// An ASCII text as a wide one, kept to the end of the program.
wchar_t *widen(const char *s)
{
    static std::vector<std::unique_ptr<wchar_t[]>> kept;
    const std::size_t n = std::strlen(s);
    wchar_t *w = kept.emplace_back(new wchar_t[n + 1]).get();
    for (std::size_t i = 0; i <= n; ++i)
        w[i] = static_cast<unsigned char>(s[i]);
    return w;
}

char full_buffer[4096], small_buffer[16];

bool set_buffering(const char *how)
{
    if (std::strcmp(how, "default") == 0)
        return true;
    if (std::strcmp(how, "full") == 0)
        return std::setvbuf(stderr, full_buffer, _IOFBF, sizeof full_buffer) == 0;
    if (std::strcmp(how, "line") == 0)
        return std::setvbuf(stderr, full_buffer, _IOLBF, sizeof full_buffer) == 0;
    if (std::strcmp(how, "none") == 0)
        return std::setvbuf(stderr, nullptr, _IONBF, 0) == 0;
    if (std::strcmp(how, "small") == 0)
        return std::setvbuf(stderr, small_buffer, _IOFBF, sizeof small_buffer) == 0;
    return false;
}

int crash(const char *how)
{
    platform::stderr_capture cap;
    std::fputs("taken by the capture\n", stderr);
    cap.take();
    std::fputs("held by the capture\n", stderr);
    std::fflush(stderr);
    if (std::strcmp(how, "abort") == 0)
        std::abort();
    if (std::strcmp(how, "fault") == 0 && platform::faults_past_end)
        return *static_cast<volatile char *>(platform::guarded(0));
    return 255;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "crash") == 0)
        return crash(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "files") == 0) {
        // Where the file goes is not in question: a test process has TMP
        // (Windows' runtime looks there alone), this one's small
        // environment has not.
        if (std::getenv("TMP") == nullptr)
            platform::set_env("TMP", ".");
        int failed = 0;
        for (long n = std::strtol(argv[2], nullptr, 10); n > 0; --n) {
            const int fd = platform::detail::capture_file();
            if (fd < 0)
                ++failed;
            else
                platform::detail::fd_close(fd);
        }
        return failed < 100 ? failed : 100;
    }
    const bool wide = argc > 1 && std::strcmp(argv[1], "wide") == 0;
    if (argc < 5 || (!wide && std::strcmp(argv[1], "char") != 0) || !set_buffering(argv[2])) {
        std::fputs("usage: diagnostic_child char|wide default|full|line|none|small OWN OPTSTRING ELEMENT...\n",
                   stdout);
        return 255;
    }
    char *const prog = argv[0];
    ++argv; // what follows is the same for both scans
    --argc;
    const std::size_t own = std::strtoul(argv[2], nullptr, 10);
    if (own > 0) {
        const std::string text = std::string(own - 1, 'o') + "\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
    // The vector scanned: the program's name, then the elements.
    std::vector<char *> v{prog};
    v.insert(v.end(), argv + 4, argv + argc);
    v.push_back(nullptr);
    const int n = static_cast<int>(v.size() - 1);
    int errors = 0, r;
    if (wide) {
        std::vector<wchar_t *> w;
        for (char *e : v)
            w.push_back(e != nullptr ? widen(e) : nullptr);
        optscan_wstate st;
        optscan_winit(&st);
        while ((r = optscan_wgetopt_long(&st, n, w.data(), widen(argv[3]), wide_table, nullptr)) != -1)
            errors += r == '?';
    } else {
        optscan_state st;
        optscan_init(&st);
        while ((r = optscan_getopt_long(&st, n, v.data(), argv[3], table, nullptr)) != -1)
            errors += r == '?';
    }
    platform::write_stderr_file("[end]");
    platform::end_at_once(errors);
}
