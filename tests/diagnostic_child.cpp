// SPDX-License-Identifier: MIT
// The program that the diagnostic write tests start: it gives standard
// error the buffering it is told, leaves output of its own in the stream,
// scans its elements so that the library writes its lines, writes a mark
// straight to the file below the stream and ends at once, flushing
// nothing.  Its exit status is the count of calls that returned '?'.
//
//   diagnostic_child BUFFERING OWN OPTSTRING ELEMENT...
//
// BUFFERING is "default" (the C runtime's own choice), "full", "line",
// "none" or "small" (full, in a buffer shorter than a line); OWN is the
// count of bytes of its own output, 'o's and a newline.

#include <optscan/getopt.h>

#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const option table[] = {
    {"verbose", no_argument, nullptr, 'v'},
    {"version", no_argument, nullptr, 'V'},
    {"output", required_argument, nullptr, 'o'},
    {nullptr, 0, nullptr, 0},
};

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

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4 || !set_buffering(argv[1])) {
        std::fputs("usage: diagnostic_child default|full|line|none|small OWN OPTSTRING ELEMENT...\n", stdout);
        return 255;
    }
    const std::size_t own = std::strtoul(argv[2], nullptr, 10);
    if (own > 0) {
        const std::string text = std::string(own - 1, 'o') + "\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
    // The vector scanned: the program's name, then the elements.
    std::vector<char *> v{argv[0]};
    v.insert(v.end(), argv + 4, argv + argc);
    v.push_back(nullptr);
    optscan_state st;
    optscan_init(&st);
    int errors = 0, r;
    while ((r = optscan_getopt_long(&st, static_cast<int>(v.size() - 1), v.data(), argv[3], table, nullptr)) != -1)
        errors += r == '?';
    platform::write_stderr_file("[end]");
    platform::end_at_once(errors);
}
