// SPDX-License-Identifier: MIT
// libFuzzer target: every input is one getopt scan (or one through a state), judged by the
// invariants of tests/scan_check.h; a broken one aborts with the case as a
// table row on standard error.
//
// Input: byte 0 holds the settings, the rest are fields separated by NUL:
//   bit 0       opterr
//   bits 1-2    POSIXLY_CORRECT: 1 present and empty, 2 present "1", else absent
//   bit 3       count -1: the vector is the terminating null alone
//   bits 4-5    1 getopt_long, 2 getopt_long_only, else getopt
//   bit 6       a null table (getopt_long and getopt_long_only)
//   bit 7       through a state: the optscan_ function of the same kind
//   field 1     the option string (byte 1 is dropped: it would be a letter
//               that in-order mode's result 1 hides); a byte 1 in it asks
//               for unknown options passed on (OPTSCAN_PASS_UNKNOWN)
//   field 2     with getopt_long or getopt_long_only: the table, entries
//               separated by ','; each one byte B, then the name.  B & 3
//               is has_arg (3 stands for any other value), (B >> 2) & 3
//               the flag (1 and 2 the checker's two, else null), B >> 4
//               picks val from a fixed list.  A field that begins with ','
//               (an empty first entry) asks for exact names as well
//               (OPTSCAN_EXACT_NAMES), a null table too
//   fields ..   the elements, element 0 first; none gives count 0.  A
//               field that begins with byte 1 is no element but a change
//               between calls: byte 1, then C, then L (missing bytes read
//               as 0).  From call C on (counting from 0), the option
//               string's first character '-' or '+' is replaced as L & 3
//               says (0 by neither, 1 by '-', 2 by '+', 3 keeps the case's
//               own), and POSIXLY_CORRECT is (L >> 2) & 3 as bits 1-2 of
//               byte 0 read.  Changes apply in the order of their calls.

#include "scan_check.h"

#include <algorithm> // stable_sort: the changes in the order of their calls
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
    c.through_state = (settings & 128) != 0;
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
    if (fields[0].find('\1') != std::string::npos)
        c.flags = OPTSCAN_PASS_UNKNOWN;
    std::size_t first_element = 1;
    const unsigned calls = (settings >> 4) & 3;
    if (calls == 1 || calls == 2) {
        c.calls = calls == 1 ? scan_check::form::long_names : scan_check::form::long_only;
        c.null_table = (settings & 64) != 0;
        if (fields.size() > 1 && !fields[1].empty() && fields[1][0] == ',')
            c.flags |= OPTSCAN_EXACT_NAMES;
        if (fields.size() > 1 && !c.null_table) {
            // vals never -1 or 1, which the checker cannot tell from the end and an operand
            static const int vals[] = {'a', 'b', 'o', 'v', '?', 0, ':', 300, 'x', 'c', -2, 255, 'A', 'z', 2, 'q'};
            std::string::size_type at = 0;
            const std::string &t = fields[1];
            while (at < t.size()) {
                std::string::size_type end = t.find(',', at);
                if (end == std::string::npos)
                    end = t.size();
                if (end > at) { // an empty entry has not even its byte
                    const unsigned b = static_cast<unsigned char>(t[at]);
                    const unsigned flag = (b >> 2) & 3;
                    c.table.push_back({t.substr(at + 1, end - at - 1), (b & 3) == 3 ? 7 : static_cast<int>(b & 3),
                                       flag == 1 || flag == 2 ? static_cast<int>(flag) - 1 : -1, vals[b >> 4]});
                }
                at = end + 1;
            }
        }
        first_element = 2;
    }
    auto env_of = [](unsigned bits) {
        return bits == 1 ? scan_check::posix::empty : bits == 2 ? scan_check::posix::set : scan_check::posix::absent;
    };
    for (std::size_t i = first_element; i < fields.size(); ++i) {
        const std::string &f = fields[i];
        if (f.empty() || f[0] != '\1') {
            c.elements.push_back(f);
            continue;
        }
        const unsigned call = f.size() > 1 ? static_cast<unsigned char>(f[1]) : 0;
        const unsigned how = f.size() > 2 ? static_cast<unsigned char>(f[2]) : 0;
        static const int leads[] = {0, '-', '+', -1};
        c.changes.push_back({static_cast<int>(call), leads[how & 3], env_of((how >> 2) & 3)});
    }
    std::stable_sort(c.changes.begin(), c.changes.end(),
                     [](const scan_check::mode_change &a, const scan_check::mode_change &b) { return a.call < b.call; });
    if (settings & 8) {
        c.elements.clear();
        c.count = -1;
    } else {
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
