// SPDX-License-Identifier: MIT
// What only a wide scan has: letters beyond a byte, a character beyond the
// BMP (one unit, or where wchar_t has 16 bits a surrogate pair read as one
// letter), halves of pairs on their own, units that are no character,
// long names in any script, the lines in UTF-8, to a console and in a
// locale that cannot write them, at every edge of the encodings, the wide
// state's starting values and flags, and the C++ objects over wchar_t.  The
// suite's narrow tables run through the wide interface in their own files.

#include <optscan/getopt.h>

#include <gtest/gtest.h>

#include "scan_util.h"

#include <climits>
#include <cstring> // memset, memcmp
#include <cwchar>  // wcslen
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr bool utf16 = WCHAR_MAX <= 0xFFFF; // wchar_t has 16 bits: pairs for characters beyond the BMP

// A wide text in UTF-8, its pairs as the characters they stand for.
std::string utf8(const wchar_t *s)
{
    std::string out;
    for (; *s != 0; ++s) {
        unsigned long u = static_cast<unsigned long>(*s);
        if (utf16 && u >= 0xD800 && u < 0xDC00 && s[1] >= 0xDC00 && s[1] < 0xE000) {
            u = 0x10000 + ((u - 0xD800) << 10) + (static_cast<unsigned long>(s[1]) - 0xDC00);
            ++s;
        }
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | u >> 6);
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += static_cast<char>(0xE0 | u >> 12);
            out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | u >> 18);
            out += static_cast<char>(0x80 | (u >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// A result or letter in a trace: printable ASCII as itself, else U+hex.
std::string show_letter(int c)
{
    if (c > 32 && c < 127)
        return std::string(1, static_cast<char>(c));
    char b[16];
    std::snprintf(b, sizeof b, "U+%04X", static_cast<unsigned>(c));
    return b;
}

// Wide elements in guarded memory of their own, as make_argv makes narrow
// ones; element 0 is given.
wchar_t **make_wargv(const std::vector<const wchar_t *> &elements)
{
    static std::vector<std::unique_ptr<wchar_t[]>> texts;
    const std::size_t slots = elements.size() + 1;
    wchar_t **argv = static_cast<wchar_t **>(platform::guarded(slots * sizeof(wchar_t *))) - slots;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::size_t n = std::wcslen(elements[i]) + 1;
        wchar_t *t = texts.emplace_back(new wchar_t[n]).get();
        std::memcpy(t, elements[i], n * sizeof *t);
        argv[i] = t;
    }
    argv[elements.size()] = nullptr;
    return argv;
}

int f; // the flag of the table

const optscan_woption names[] = {
    {L"größe", required_argument, nullptr, 'g'}, // 0
    {L"名前", required_argument, nullptr, 'n'},  // 1
    {L"名字", no_argument, nullptr, 'm'},        // 2
    {L"цвет", optional_argument, &f, 3},         // 3
    {L"файл", no_argument, nullptr, 'f'},        // 4
    {L"х", no_argument, nullptr, 'h'},           // 5
    {L"𝄢", no_argument, nullptr, 'b'},           // 6
    {L"𝄞x", no_argument, nullptr, 'y'},          // 7
    {nullptr, 0, nullptr, 0},
};

struct row {
    const char *calls; // G optscan_wgetopt, L _long, O _long_only
    const wchar_t *optstring;
    std::vector<const wchar_t *> elements; // after element 0, L"p"
    const char *trace;                     // as in getopt_test.cpp, letters as show_letter gives them
    const char *err;                       // in UTF-8
    const char *trace16 = nullptr;         // where wchar_t has 16 bits and it differs
    const char *err16 = nullptr;
};

const row rows[] = {
    // Letters are code units, results their values, also beyond 255.
    {"G", L"жö名:", {L"-ж", L"-ö名値"}, "U+0436@2 U+00F6@2 U+540D=値@3 -1@3", ""},
    {"G", L"a", {L"-ж"}, "?U+0436@2 -1@2", "p: invalid option -- ж\n"},
    {"G", L"名:", {L"-名"}, "?U+540D@2 -1@2", "p: option requires an argument -- 名\n"},
    {"G", L"-名:x", {L"-名", L"-x", L"値", L"файл"}, "U+540D=値@2 x@4 1=файл@5 -1@5", ""},
    // A character beyond the BMP is one letter either way.
    {"G", L"𝄞:", {L"-𝄞x", L"-𝄞", L"y"}, "U+1D11E=x@2 U+1D11E=y@4 -1@4", ""},
    {"G", L"a", {L"-a𝄞"}, "a@1 ?U+1D11E@2 -1@2", "p: invalid option -- 𝄞\n"},
    // Half a pair: a letter of its own, and no character to write.
    {"G", L"\xD834", {L"-\xD834\xDD1E"}, "U+D834@1 ?U+DD1E@2 -1@2", "p: invalid option -- ?\n", "?U+1D11E@2 -1@2",
     "p: invalid option -- 𝄞\n"},
    {"G", L"\xD834:", {L"-\xD834", L"-\xDD1E"}, "?U+D834@2 ?U+DD1E@3 -1@3",
     "p: option requires an argument -- ?\np: invalid option -- ?\n"},
    // Long names in any script: matched, abbreviated, suggested, ambiguous.
    {"L", L"x", {L"--größe=7"}, "g#0=7@2 -1@2", ""},
    {"L", L"x", {L"--名前", L"-x", L"値"}, "n#1=値@2 x@4 -1@4", ""},
    {"L", L"x", {L"--цв"}, "0#3(f=3)@2 -1@2", ""},
    {"L", L"x", {L"--名"}, "?U+0000@2 -1@2", "p: ambiguous option '--名' (--名前, --名字)\n"},
    {"L", L"x", {L"--grösse=1"}, "?U+0000@2 -1@2", "p: unknown option '--grösse'; did you mean '--größe'?\n"},
    {"L", L"x", {L"--größe"}, "?g#0@2 -1@2", "p: option '--größe' requires an argument\n"},
    // Suggestions count characters, a surrogate pair as one, as the narrow
    // scan counts them: a one-letter name is no nearer than its length.
    {"L", L"x", {L"--файь"}, "?U+0000@2 -1@2", "p: unknown option '--файь'; did you mean '--файл'?\n"},
    {"L", L"x", {L"--日前"}, "?U+0000@2 -1@2", "p: unknown option '--日前'; did you mean '--名前'?\n"},
    {"L", L"x", {L"--😀x"}, "?U+0000@2 -1@2", "p: unknown option '--😀x'; did you mean '--𝄞x'?\n"},
    {"L", L"x", {L"--ч"}, "?U+0000@2 -1@2", "p: unknown option '--ч'\n"},
    {"L", L"x", {L"--𝄡"}, "?U+0000@2 -1@2", "p: unknown option '--𝄡'\n"},
    {"L", L"x", {L"--\xD834x"}, "?U+0000@2 -1@2", "p: unknown option '--?x'; did you mean '--𝄞x'?\n"},
    {"L", L"x", {L"--名字=1"}, "?m#2@2 -1@2", "p: option '--名字' takes no argument\n"},
    {"O", L"x", {L"-名前=値", L"-x"}, "n#1=値@2 x@3 -1@3", ""},
    // Operands are moved as pointers, whatever they hold.
    {"G", L"ж", {L"файл", L"-ж", L"名前"}, "U+0436@2 -1@2", ""},
};

std::string describe(const row &r)
{
    std::string s = "row " + std::string(r.calls) + " \"" + utf8(r.optstring) + "\" /";
    for (const wchar_t *e : r.elements)
        s += " \"" + utf8(e) + "\"";
    return s;
}

// The row's scan: its trace and what it wrote.
std::pair<std::string, std::string> run_row(const row &r, int err = 1)
{
    std::vector<const wchar_t *> elements{L"p"};
    elements.insert(elements.end(), r.elements.begin(), r.elements.end());
    wchar_t **argv = make_wargv(elements);
    const int argc = static_cast<int>(elements.size());
    optscan_wstate st = OPTSCAN_WSTATE_INIT;
    st.opterr = err;
    st.optopt = '#';
    std::string trace;
    const std::string out = stderr_of([&] {
        int result = 0;
        for (std::size_t n = 0; n < 32 && result != -1; ++n) {
            const char fn = nth_call(r.calls, n);
            int index = untouched_index;
            f = untouched_flag;
            const int before = st.optopt;
            result = fn == 'G'   ? optscan_wgetopt(&st, argc, argv, r.optstring)
                     : fn == 'L' ? optscan_wgetopt_long(&st, argc, argv, r.optstring, names, &index)
                                 : optscan_wgetopt_long_only(&st, argc, argv, r.optstring, names, &index);
            std::string t = result == -1    ? "-1"
                            : result == '?' ? "?" + show_letter(st.optopt)
                            : result == 0   ? "0"
                            : result == 1   ? "1"
                                            : show_letter(result);
            note_long(t, index, f);
            if (st.optarg != nullptr)
                t += "=" + utf8(st.optarg);
            trace += (n ? " " : "") + t + "@" + std::to_string(st.optind);
            if (result != '?') {
                EXPECT_EQ(st.optopt, before) << "optopt changed without an error";
            }
        }
    });
    return {trace, out};
}

TEST(Wide, Table)
{
    const platform::wide_encoding enc(platform::wide_encoding::utf8);
    if (!enc.ok())
        GTEST_SKIP() << "the C library has no UTF-8 locale for the wide lines";
    for (const row &r : rows) {
        SCOPED_TRACE(describe(r));
        const auto [trace, err] = run_row(r);
        EXPECT_EQ(trace, utf16 && r.trace16 != nullptr ? r.trace16 : r.trace);
        EXPECT_EQ(err, utf16 && r.err16 != nullptr ? r.err16 : r.err);
        const auto [quiet_trace, quiet_err] = run_row(r, 0);
        EXPECT_EQ(quiet_trace, trace);
        EXPECT_EQ(quiet_err, "");
    }
}

// The program's name in its own characters heads its lines, in UTF-8; in
// an encoding that cannot hold them, each character is a '?'.
TEST(Wide, LinesInTheLocalesEncoding)
{
    struct {
        platform::wide_encoding::kind kind;
        const char *line;
    } const cases[] = {
        {platform::wide_encoding::utf8, "прог: invalid option -- ж\n"},
        {platform::wide_encoding::narrow, "????: invalid option -- ?\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const platform::wide_encoding enc(c.kind);
        if (!enc.ok()) {
            std::printf("skipped: %s\n", c.kind == platform::wide_encoding::utf8
                                             ? "the C library has no UTF-8 locale"
                                             : "wide lines are UTF-8 here whatever the locale");
            continue;
        }
        wchar_t **argv = make_wargv({L"прог", L"-ж"});
        optscan_wstate st = OPTSCAN_WSTATE_INIT;
        const std::string err = stderr_of([&] { EXPECT_EQ(optscan_wgetopt(&st, 2, argv, L"a"), '?'); });
        EXPECT_EQ(err, c.line);
    }
}

// The characters at each edge of the encodings, their UTF-8 written out
// by hand: one to two bytes, two to three, three to four (the first and
// the last character of the first high surrogate's thousand, the last
// character of all); a surrogate on its own is no character, and '?'.
struct edge {
    const wchar_t *units;
    int letter; // as the scan reads it
    const char *utf8;
};
const edge edges[] = {
    {L"\x7F", 0x7F, "\x7F"},
    {L"\x80", 0x80, "\xC2\x80"},
    {L"\x7FF", 0x7FF, "\xDF\xBF"},
    {L"\x800", 0x800, "\xE0\xA0\x80"},
    {L"\xFFFF", 0xFFFF, "\xEF\xBF\xBF"},
    {L"\U00010000", 0x10000, "\xF0\x90\x80\x80"},
    {L"\U000103FF", 0x103FF, "\xF0\x90\x8F\xBF"},
    {L"\U0010FFFF", 0x10FFFF, "\xF4\x8F\xBF\xBF"},
    {L"\xD800", 0xD800, "?"},
    {L"\xDFFF", 0xDFFF, "?"},
};

// A line with an edge's character in it: in a letter, in a name, in the
// program's name; the line is `before`, the character, `after`.
struct edge_line {
    const char *where;
    std::wstring prog, element, before, after;
    int optopt;
};
std::vector<edge_line> edge_lines(const edge &e)
{
    const std::wstring c = e.units;
    return {
        {"a letter", L"p", L"-" + c, L"p: invalid option -- ", L"\n", e.letter},
        {"a name", L"p", L"--n" + c + L"n", L"p: unknown option '--n", L"n'\n", 0},
        {"the program's name", L"p" + c + L"q", L"-y", L"p", L"q: invalid option -- y\n", 'y'},
    };
}

// The scan of one edge line: its one error, and optopt.
int scan_edge_line(const edge_line &l)
{
    wchar_t **argv = make_wargv({l.prog.c_str(), l.element.c_str()});
    optscan_wstate st = OPTSCAN_WSTATE_INIT;
    EXPECT_EQ(optscan_wgetopt_long(&st, 2, argv, L"a", names, nullptr), '?');
    EXPECT_EQ(optscan_wgetopt_long(&st, 2, argv, L"a", names, nullptr), -1);
    return st.optopt;
}

std::string ascii(const std::wstring &s) { return std::string(s.begin(), s.end()); }

// In UTF-8: on Windows where standard error is no console, elsewhere
// through the C library under a UTF-8 locale.
TEST(Wide, EdgesOfTheEncodingsInUtf8)
{
    const platform::wide_encoding enc(platform::wide_encoding::utf8);
    if (!enc.ok())
        GTEST_SKIP() << "the C library has no UTF-8 locale for the wide lines";
    for (const edge &e : edges)
        for (const edge_line &l : edge_lines(e)) {
            SCOPED_TRACE(std::string(l.where) + " holding " + show_letter(e.letter));
            int optopt = -1;
            const std::string err = stderr_of([&] { optopt = scan_edge_line(l); });
            EXPECT_EQ(err, ascii(l.before) + e.utf8 + ascii(l.after));
            EXPECT_EQ(optopt, l.optopt);
        }
}

// A console is handed the line as it is, in pieces of up to 256 units of
// its own, and never half a pair: a pair that would end a piece begins
// the next.
TEST(Wide, LinesToAConsole)
{
    const platform::console_capture probe(&optscan_wgetopt);
    if (!probe.ok())
        GTEST_SKIP() << "lines go to a console only on Windows";
    for (const edge &e : edges)
        for (const edge_line &l : edge_lines(e)) {
            SCOPED_TRACE(std::string(l.where) + " holding " + show_letter(e.letter));
            std::vector<std::wstring> pieces;
            const std::string err = stderr_of([&] {
                const platform::console_capture console(&optscan_wgetopt);
                scan_edge_line(l);
                pieces = console.pieces();
            });
            EXPECT_EQ(err, "") << "the console's line went to the stream too";
            EXPECT_EQ(pieces, std::vector<std::wstring>{l.before + e.units + l.after});
        }
    // Long names whose pair begins at unit `at` of the line, and the
    // pieces' sizes.
    struct {
        std::size_t at;
        std::vector<std::size_t> sizes;
    } const straddles[] = {
        {254, {256, 3}},
        {255, {255, 5}},
        {256, {256, 5}},
        {511, {256, 255, 5}},
    };
    const std::wstring before = L"p: unknown option '--";
    for (const auto &t : straddles) {
        SCOPED_TRACE("a pair at unit " + std::to_string(t.at));
        const std::wstring name = std::wstring(t.at - before.size(), L'z') + L"\U00010000";
        const std::wstring element = L"--" + name + L"z";
        wchar_t **argv = make_wargv({L"p", element.c_str()});
        optscan_wstate st = OPTSCAN_WSTATE_INIT;
        std::vector<std::wstring> pieces;
        stderr_of([&] {
            const platform::console_capture console(&optscan_wgetopt);
            EXPECT_EQ(optscan_wgetopt_long(&st, 2, argv, L"", names, nullptr), '?');
            pieces = console.pieces();
        });
        std::wstring joined;
        std::vector<std::size_t> sizes;
        for (const std::wstring &p : pieces) {
            joined += p;
            sizes.push_back(p.size());
        }
        EXPECT_EQ(joined, before + name + L"z'\n");
        EXPECT_EQ(sizes, t.sizes);
    }
}

// Where wchar_t has 32 bits, a unit may be no character: negative, or past
// 0x10FFFF.  It is never a letter, even where the option string holds it
// (written there as '~' below): an unknown letter, '?' with optopt '?',
// and '?' in its line, as in a name, under UTF-8, which some C libraries
// would encode it in, or else under "C", where the scan is the same.
TEST(Wide, UnitsThatAreNoCharacter)
{
    if (utf16)
        GTEST_SKIP() << "wchar_t has 16 bits: every unit is a character or half of one";
    const bool utf8_locale = platform::wide_encoding(platform::wide_encoding::utf8).ok();
    const platform::wide_encoding enc(utf8_locale ? platform::wide_encoding::utf8 : platform::wide_encoding::narrow);
    if (!enc.ok())
        GTEST_SKIP() << "the C library has neither a UTF-8 locale nor \"C\"";
    if (!utf8_locale)
        std::printf("under the locale \"C\": the C library has no UTF-8 locale\n");
    struct {
        const char *calls;
        const wchar_t *optstring;
        std::vector<const wchar_t *> elements;
        const char *trace;
        const char *err;
    } const cases[] = {
        {"G", L"~a", {L"-~", L"-a"}, "??@2 a@3 -1@3", "p: invalid option -- ?\n"},
        {"G", L"a~", {L"-a~a"}, "a@1 ??@2 -1@2", "p: invalid option -- ?\n"},
        {"G", L"?~:", {L"-~", L"x"}, "??@2 -1@2", "p: invalid option -- ?\n"},
        {"G", L"?", {L"-?", L"-~"}, "?#@2 ??@3 -1@3", "p: invalid option -- ?\n"}, // '?' the letter, optopt as it was
        {"L", L"~", {L"--n~", L"-~"}, "?U+0000@2 ??@3 -1@3", "p: unknown option '--n?'\np: invalid option -- ?\n"},
        {"O", L"~", {L"-~n"}, "?U+0000@2 -1@2", "p: unknown option '-?n'\n"},
    };
    for (const unsigned long value : {0x110000ul, 0x7FFFFFFFul, 0x80000000ul, 0xFFFFFFFFul}) {
        const wchar_t unit = static_cast<wchar_t>(value);
        auto with_unit = [&](const wchar_t *s) {
            std::wstring w = s;
            for (wchar_t &u : w)
                if (u == L'~')
                    u = unit;
            return w;
        };
        for (const auto &c : cases) {
            SCOPED_TRACE("unit " + std::to_string(value) + ": " + c.trace);
            const std::wstring optstring = with_unit(c.optstring);
            std::vector<std::wstring> texts;
            for (const wchar_t *e : c.elements)
                texts.push_back(with_unit(e));
            std::vector<const wchar_t *> elements;
            for (const std::wstring &t : texts)
                elements.push_back(t.c_str());
            const row r{c.calls, optstring.c_str(), elements, c.trace, c.err};
            const auto [trace, err] = run_row(r);
            EXPECT_EQ(trace, c.trace);
            EXPECT_EQ(err, c.err);
        }

        // The same through the C++ objects.
        const std::wstring element = L"-" + std::wstring(1, unit), optstring = with_unit(L"~a");
        wchar_t **argv = make_wargv({L"p", element.c_str(), L"-a"});
        std::string seen;
        const std::string err = stderr_of([&] {
            optscan::wscanner s(3, argv, optstring.c_str());
            EXPECT_EQ(s.next(), '?');
            EXPECT_EQ(s.error_letter(), '?');
            EXPECT_EQ(s.next(), 'a');
            EXPECT_EQ(s.next(), -1);
            for (auto [letter, arg] : optscan::woptions(3, make_wargv({L"p", element.c_str(), L"-a"}), optstring.c_str()))
                seen += show_letter(letter) + (arg != nullptr ? "=" : "") + " ";
        });
        EXPECT_EQ(seen, "? a ");
        EXPECT_EQ(err, "p: invalid option -- ?\np: invalid option -- ?\n");
    }
}

// Both ways of making a wide state give the starting values; its flags are
// its own, and there are no wide standard names to set them for.
TEST(Wide, StateAndFlags)
{
    const optscan_wstate declared = OPTSCAN_WSTATE_INIT;
    optscan_wstate spoiled;
    std::memset(&spoiled, 0x5a, sizeof spoiled);
    optscan_winit(&spoiled);
    EXPECT_EQ(std::memcmp(&declared, &spoiled, sizeof spoiled), 0);
    EXPECT_EQ(declared.optarg, nullptr);
    EXPECT_EQ(declared.optind, 0);
    EXPECT_EQ(declared.opterr, 1);
    EXPECT_EQ(declared.optopt, '?');
    EXPECT_EQ(declared.optreset, 0);
    EXPECT_EQ(optscan_wsetflags(nullptr, 0), -1);
    EXPECT_EQ(optscan_wsetflags(&spoiled, 8), -1);
    EXPECT_EQ(optscan_wsetflags(&spoiled, OPTSCAN_EXACT_NAMES), 0);
    wchar_t **argv = make_wargv({L"p", L"--größ", L"--größe=1"});
    const std::string err = stderr_of([&] {
        EXPECT_EQ(optscan_wgetopt_long(&spoiled, 3, argv, L"", names, nullptr), '?');
        EXPECT_EQ(optscan_wgetopt_long(&spoiled, 3, argv, L"", names, nullptr), 'g');
    });
    EXPECT_EQ(optscan_wsetflags(&spoiled, 0), OPTSCAN_EXACT_NAMES);
    EXPECT_NE(err.find("unknown option"), std::string::npos) << err;
}

static_assert(noexcept(optscan_wgetopt(nullptr, 0, nullptr, L"")), "noexcept in C++");
static_assert(noexcept(optscan_winit(nullptr)), "noexcept in C++");

// The C++ objects over wchar_t: what the wide functions give, the range
// with its bindings, the entry matched, the operands.
TEST(WideObjects, ScannerAndRange)
{
    wchar_t **argv = make_wargv({L"прог", L"-ж", L"-ö", L"файл", L"-𝄞", L"--", L"-x"});
    optscan::wscanner s(7, argv, L"ж:ö𝄞");
    EXPECT_EQ(s.next(), 0x436);
    EXPECT_EQ(utf8(s.arg()), "файл");
    EXPECT_EQ(s.next(), 0xF6);
    EXPECT_EQ(s.arg(), nullptr);
    EXPECT_EQ(s.next(), 0x1D11E);
    EXPECT_EQ(s.next(), -1);
    EXPECT_EQ(s.index(), 6);
    std::vector<std::string> operands;
    for (wchar_t *operand : s.operands())
        operands.push_back(utf8(operand));
    EXPECT_EQ(operands, std::vector<std::string>{"-x"});

    wchar_t **again = make_wargv({L"p", L"-名前", L"値", L"-ж", L"in"});
    std::string seen;
    optscan::woptions opts(5, again, L"ж", names, optscan::single_dash::yes);
    for (auto opt : opts) {
        auto [letter, arg] = opt;
        seen += show_letter(letter) + (arg != nullptr ? "=" + utf8(arg) : "") +
                (opt.longopt != nullptr ? "#" + std::to_string(opt.longopt - names) : "") + " ";
    }
    EXPECT_EQ(seen, "n=値#1 U+0436 ");
    EXPECT_EQ(opts.scan().index(), 4);
    static_assert(std::is_same_v<decltype(opts.operands().begin()), wchar_t **>, "operands are wide elements");
    static_assert(std::is_same_v<std::tuple_element_t<1, optscan::woption>, wchar_t *>, "arg binds as wchar_t *");
}

} // namespace
