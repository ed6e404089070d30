// SPDX-License-Identifier: MIT
// The columns a terminal gives a text of UTF-8, as the help text counts
// them: one a character, two a wide or fullwidth one, one each byte that
// starts no valid character.  Built with the library's lines.cpp compiled
// in, since columns() is internal and a shared library does not export it.

#include "../src/lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib> // strtoul
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::literals;

struct row {
    std::string_view text; // bytes, NULs included
    size_t columns;
};

// Each expected count is the characters' widths added by hand.  A hex
// escape runs on through hex digits: literals are split after one.
const row rows[] = {
    {""sv, 0},
    {"abc"sv, 3},
    {"a\0b"sv, 3},                        // a NUL is a byte like any other: the count is n
    {"\x7f"sv, 1},                        // a control character: one
    {"\xC3\xA9t\xC3\xA9"sv, 3},           // été: 2-byte characters
    {"\xD0\xB6"sv, 1},                    // ж
    {"\xCC\x81"sv, 1},                    // U+0301, combining: counted one
    {"\xE2\x82\xAC"sv, 1},                // €: 3 bytes, narrow
    {"\xE4\xB8\xAD" "x"sv, 3},            // 中x
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"sv, 6}, // 日本語
    {"\xE1\x84\x80\xE1\x85\x9F\xE1\x85\xA0"sv, 5}, // U+1100 and U+115F wide, U+1160 not
    {"\xE3\x80\x80\xE3\x80\xBE\xE3\x80\xBF"sv, 5}, // U+3000 (F), U+303E wide; U+303F not
    {"\xEA\xB0\x80\xED\x9E\xA3\xED\x9E\xA4"sv, 5}, // 가 U+AC00, U+D7A3 wide; U+D7A4 not
    {"\xEF\xBC\xA1\xEF\xBD\xA1"sv, 3},    // U+FF21 fullwidth A, U+FF61 halfwidth
    {"\xEF\xBF\xA6\xEF\xBF\xA7"sv, 3},    // U+FFE6 fullwidth, U+FFE7 not
    {"\xEA\x80\x80\xE2\xBA\x80"sv, 4},    // U+A000, U+2E80
    {"\xE4\xB6\xBF\xE4\xB7\x80\xE4\xB7\xBF\xE4\xB8\x80"sv, 6}, // U+4DBF wide, U+4DC0..4DFF (hexagrams) not, U+4E00 wide
    {"\xF0\x9F\x98\x80"sv, 2},            // U+1F600: 4 bytes, wide
    {"\xF0\x9F\xA4\x94"sv, 2},            // U+1F914
    {"\xF0\x9D\x84\x9E"sv, 1},            // U+1D11E: 4 bytes, narrow
    {"\xF0\xA0\x80\x80\xF0\xAF\xBF\xBD\xF0\xAF\xBF\xBE"sv, 5}, // U+20000, U+2FFFD wide; U+2FFFE not
    {"\xF0\xB0\x80\x80\xF0\xBF\xBF\xBD"sv, 4},                 // U+30000, U+3FFFD
    {"\xF4\x8F\xBF\xBF"sv, 1},            // U+10FFFF, the last character
    {"\x80"sv, 1},                        // a continuation byte alone
    {"\xFF\xFE"sv, 2},                    // bytes no character starts with
    {"\xC0\x80"sv, 2},                    // NUL, overlong
    {"\xE0\x80\xAF"sv, 3},                // '/', overlong
    {"\xF0\x8F\xBF\xBF"sv, 4},            // U+FFFF, overlong
    {"\xED\xA0\x80"sv, 3},                // U+D800, a surrogate
    {"\xF4\x90\x80\x80"sv, 4},            // 0x110000, past the last
    {"\xF5\x80\x80\x80"sv, 4},            // a lead byte past the last
    {"\xE4\xB8"sv, 2},                    // 中 cut short: each byte one
    {"a\xF0\x9F\x98"sv, 4},               // U+1F600 cut short
    {"\xE4\xB8\xE4\xB8\xAD"sv, 4},        // 中 cut short, then 中 whole
    {"\xE4" "a\xB8"sv, 3},                // a lead byte, then no continuation
    {"\xE4\xB8\xAD"sv.substr(0, 2), 2},   // a sequence cut short by the count
};

TEST(Columns, Table)
{
    for (const row &r : rows) {
        std::string hex;
        for (unsigned char b : r.text) {
            static const char digits[] = "0123456789ABCDEF";
            hex += digits[b >> 4];
            hex += digits[b & 15];
            hex += ' ';
        }
        EXPECT_EQ(optscan::detail::columns(r.text.data(), r.text.size()), r.columns) << "bytes: " << hex;
    }
}

// Every code point as Unicode's EastAsianWidth.txt gives it, where the
// build found the file (OPTSCAN_EAST_ASIAN_WIDTH): W and F two columns,
// all else one; a surrogate is no character, each of its three bytes one.
TEST(Columns, EveryCodePoint)
{
#ifndef OPTSCAN_EAST_ASIAN_WIDTH
    GTEST_SKIP() << "no EastAsianWidth.txt (Debian: unicode-data)";
#else
    std::FILE *f = std::fopen(OPTSCAN_EAST_ASIAN_WIDTH, "r");
    if (f == nullptr)
        GTEST_SKIP() << "cannot open " << OPTSCAN_EAST_ASIAN_WIDTH;
    std::vector<unsigned char> wide(0x110000);
    char line[512];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        char *end;
        const unsigned long first = std::strtoul(line, &end, 16);
        if (end == line)
            continue;
        unsigned long last = first;
        if (end[0] == '.' && end[1] == '.')
            last = std::strtoul(end + 2, &end, 16);
        while (*end == ' ')
            ++end;
        if (*end++ != ';')
            continue;
        while (*end == ' ')
            ++end;
        const bool w = (end[0] == 'W' || end[0] == 'F') && (end[1] == ' ' || end[1] == '#' || end[1] == '\n');
        for (unsigned long cp = first; cp <= last && cp < wide.size(); ++cp)
            wide[cp] = w;
    }
    std::fclose(f);
    int failures = 0;
    for (unsigned long cp = 0; cp < 0x110000 && failures < 10; ++cp) {
        char u[4];
        size_t n;
        if (cp < 0x80) {
            u[0] = static_cast<char>(cp), n = 1;
        } else if (cp < 0x800) {
            u[0] = static_cast<char>(0xC0 | cp >> 6), u[1] = static_cast<char>(0x80 | (cp & 0x3F)), n = 2;
        } else if (cp < 0x10000) {
            u[0] = static_cast<char>(0xE0 | cp >> 12), u[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            u[2] = static_cast<char>(0x80 | (cp & 0x3F)), n = 3;
        } else {
            u[0] = static_cast<char>(0xF0 | cp >> 18), u[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            u[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3F)), u[3] = static_cast<char>(0x80 | (cp & 0x3F)), n = 4;
        }
        const size_t want = cp >= 0xD800 && cp < 0xE000 ? 3 : wide[cp] ? 2 : 1;
        const size_t got = optscan::detail::columns(u, n);
        if (got != want) {
            ADD_FAILURE() << "U+" << std::hex << cp << ": " << got << " columns, the file says " << want;
            ++failures;
        }
    }
#endif
}

} // namespace
