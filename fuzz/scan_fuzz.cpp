// libFuzzer target: every input is one getopt scan, judged by the
// invariants of tests/scan_check.h; a broken one aborts with the case as a
// table row on standard error.
//
// Input: byte 0 holds the settings, the rest are fields separated by NUL:
//   bit 0       opterr
//   bits 1-2    POSIXLY_CORRECT: 1 present and empty, 2 present "1", else absent
//   bit 3       count -1: the vector is the terminating null alone
//   field 1     the option string (byte 1 is dropped: it would be a letter
//               that in-order mode's result 1 hides)
//   fields 2..  the elements, element 0 first; none gives count 0

#include "scan_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib> // abort: how libFuzzer learns of a fault

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned settings = data[0];
    scan_check::scan_case c{};
    c.opterr = settings & 1;
    const unsigned env = (settings >> 1) & 3;
    c.env = env == 1 ? scan_check::posix::empty : env == 2 ? scan_check::posix::set : scan_check::posix::absent;

    std::vector<std::string> fields(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            fields.emplace_back();
        else
            fields.back() += static_cast<char>(data[i]);
    }
    for (char ch : fields[0])
        if (ch != '\1')
            c.optstring += ch;
    if (settings & 8) {
        c.count = -1;
    } else {
        c.elements.assign(fields.begin() + 1, fields.end());
        c.count = static_cast<int>(c.elements.size());
    }

    // One chain for the whole run: no input's vector gets the address of
    // the one before, which the scanner would take for the same scan.
    static scan_check::vector_chain chain;
    std::string fault = chain.scan(c);
    if (!fault.empty()) {
        std::fprintf(stderr, "scan invariant broken: %s\n    %s\n", fault.c_str(), scan_check::row(c).c_str());
        std::abort();
    }
    return 0;
}
