// SPDX-License-Identifier: MIT
// $Id$
// The program `test` run as a process: for whole command lines, its standard
// output, standard error and exit status, byte for byte.

#include <gtest/gtest.h>

#include "process.h"

#include <algorithm>
#include <iostream> // rows a platform cannot run are named on stdout
#include <string>
#include <vector>

namespace {

using process::Sink;

// A byte string as a C literal, cut short when long.
std::string show(const std::string &s)
{
    static const char hex[] = "0123456789abcdef";
    std::string r = "\"";
    // The byte limit keeps a failure message readable for the large elements some tests pass. The
    // template argument is spelled out because size() and the literal 48 have different types,
    // from which std::min could not deduce one.
    const std::size_t shown = std::min<std::size_t>(s.size(), 48);
    for (std::size_t i = 0; i < shown; ++i) {
        // Taken as unsigned so that a byte from 0x80 up gives table indexes from 0 to 15 even
        // where char is signed: 0xa0 gives hex[10] and hex[0], shown as \xa0.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (c == '\n') {
            r += "\\n";
        } else if (c == '\t') {
            r += "\\t";
        } else if (c >= 0x20 && c < 0x7f) {
            r += static_cast<char>(c);
        } else {
            r += "\\x";
            r += hex[c >> 4];
            r += hex[c & 15];
        }
    }
    r += '"';
    // The true size goes behind the closing quote, so that a cut string is not mistaken for a
    // whole one.
    if (shown < s.size())
        r += "...(" + std::to_string(s.size()) + " bytes)";
    return r;
}

std::string show(const std::vector<std::string> &elements)
{
    // No element at all is named in words, since an empty result would look like a formatting slip
    // and {""} already shows as a pair of quotes.
    if (elements.empty())
        return "(no element, not even element 0)";
    std::string r;
    // Eight elements are enough to recognise a row; the count added below tells a list of a
    // hundred thousand from a short one.
    const std::size_t shown = std::min<std::size_t>(elements.size(), 8);
    for (std::size_t i = 0; i < shown; ++i)
        r += (i ? " " : "") + show(elements[i]);
    if (shown < elements.size())
        r += " ...(" + std::to_string(elements.size()) + " elements)";
    return r;
}

const char *show(Sink s)
{
    // The last arm takes whatever is neither pipe nor full; the tests here pass no sink but these
    // three.
    return s == Sink::pipe ? "pipe" : s == Sink::full ? "/dev/full" : "closed";
}

::testing::AssertionResult same(const char *stream, const std::string &got, const std::string &want)
{
    // Compares the two whole, and on a mismatch shows a short window around the first differing
    // byte, because the streams compared may be megabytes long.
    if (got == want)
        return ::testing::AssertionSuccess();
    // The search is bounded by the shorter string, so that neither is read past its end. When one
    // is a prefix of the other, the result is the shorter length: "abc" against "abcd" differs at
    // byte 3.
    const std::size_t at =
        static_cast<std::size_t>(std::mismatch(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(std::min(got.size(), want.size())), want.begin()).first -
                                 got.begin());
    // Up to 16 bytes before the difference are kept as context: a difference at byte 20 shows both
    // strings from byte 4, one at byte 10 from the start. As this is never beyond the shorter
    // string's end, both substr calls below are valid.
    const std::size_t from = at < 16 ? 0 : at - 16;
    return ::testing::AssertionFailure() << stream << " differs at byte " << at << " (got " << got.size()
                                         << " bytes, want " << want.size() << ")\n  got:  " << show(got.substr(from))
                                         << "\n  want: " << show(want.substr(from));
}

// What one run must leave behind. The two texts are written with plain newlines; check() passes
// them through process::text before it compares.
struct Expect {
    std::string out;
    std::string err;
    int status;
};

// The same command line must give the same outcome whether POSIXLY_CORRECT
// is set or not.  A row the platform cannot express is named, with the
// reason, and the rest still run.
void check(const std::vector<std::string> &elements, Sink out, Sink err, const Expect &want)
{
    const std::string row = show(elements) + "  stdout " + show(out) + ", stderr " + show(err);
    // A null pointer means that the row can run here; otherwise the string is the reason, which
    // goes into the skip line.
    if (const char *why = process::unsupported(elements, out, err)) {
        std::cout << "[ SKIP ROW ] " << row << ": " << why << std::endl;
        return;
    }
    // The expectation is the same in both rounds, so a scanner that stopped at the first operand
    // under POSIXLY_CORRECT would fail rows such as {"a", "-i", "b"}.
    for (bool posixly : {false, true}) {
        SCOPED_TRACE(row + (posixly ? ", POSIXLY_CORRECT set" : ", POSIXLY_CORRECT unset"));
        const process::Outcome r = process::run(elements, posixly, out, err);
        // A failed ASSERT returns from check() alone: the other round of this row is dropped,
        // while the caller goes on to its next row. What follows uses EXPECT, so that one run
        // reports all its differences together.
        ASSERT_EQ(r.error, "") << "the program did not start";
        EXPECT_EQ(r.ended_by, "");
        EXPECT_EQ(r.status, want.status);
        // The expected text gets the translation that the platform's text mode applies to output;
        // the bytes received are compared as they came.
        EXPECT_TRUE(same("stdout", r.out, process::text(want.out)));
        EXPECT_TRUE(same("stderr", r.err, process::text(want.err)));
    }
}

// The list is taken by value, so the insertion changes a copy and a row's own elements stay as
// they are in the table.
std::vector<std::string> test_cmd(std::vector<std::string> elements)
{
    elements.insert(elements.begin(), "test");
    return elements;
}

// A null name, which is not the same as an empty one: report() turns null into the "no input
// filename" line, and "" into "input filename: " with nothing behind it, as the row with the
// element "" expects.
constexpr const char *none = nullptr;

// The six-line report: modes holds the letters of the modes that are on.
std::string report(const std::string &modes, int level, const char *in, const char *out)
{
    // The letters in modes may stand in any order and letters left out count as off; the order of
    // the report's lines is fixed by the calls below. So report("fi", 5, none, none) begins with
    // two "in" lines and then "not in recursive mode".
    auto mode = [&](char letter, const char *name) {
        return std::string(modes.find(letter) != std::string::npos ? "in " : "not in ") + name + " mode\n";
    };
    return mode('i', "interactive") + mode('f', "force") + mode('r', "recursive") + "verbosity level: " +
           std::to_string(level) + "\n" + (in ? "input filename: " + std::string(in) + "\n" : "no input filename\n") +
           (out ? "output filename: " + std::string(out) + "\n" : "no output filename\n");
}

// Kept as an array and not a pointer, so that sizeof yields the text's length at compile time for
// the assertion below.
const char usage_text[] = "getopt test program\n"
                          "Usage: test [OPTION] [INPUT]\n"
                          "   INPUT           set input filename (doesn't do anything)\n"
                          "   -h              help menu (this screen)\n"
                          "   -i              interactive mode (doesn't do anything)\n"
                          "   -f              force mode (doesn't do anything)\n"
                          "   -r              recursive mode (doesn't do anything)\n"
                          "   -v[level]       set verbosity level (5 is default; doesn't do anything)\n"
                          "   -o filename     set output filename (doesn't do anything)\n";
// One is taken off because sizeof also counts the terminating null. A changed usage line needs
// this count changed with it.
static_assert(sizeof usage_text - 1 == 454, "the usage text is 453 bytes and a newline");
const std::string usage = usage_text;

// These two lines begin with the option letter, whatever element 0 is; the lines built by
// invalid() and missing() begin with element 0.
const std::string range = "v: argument out of integer range.\n";
const std::string required = "v: integer argument required.\n";
// The reasons are the system's texts for ENOSPC and EBADF. The name in front is element 0, so rows
// with another element 0 spell their line out.
const std::string no_space = "test: write error: No space left on device\n";
const std::string bad_fd = "test: write error: Bad file descriptor\n";

std::string invalid(const std::string &name, char letter)
{
    return name + ": invalid option -- " + letter + "\n";
}

std::string missing(const std::string &name, char letter)
{
    return name + ": option requires an argument -- " + letter + "\n";
}

// A command line that ends in the report, element 0 being "test".
struct ReportRow {
    // Without element 0, which check_reports() adds.
    std::vector<std::string> elements;
    // The diagnostics expected, joined in the order of the elements that cause them; empty when
    // there are none.
    std::string err;
    // The letters of the modes that are on, out of i, f and r, as report() takes them.
    const char *modes;
    int level;
    // The operand reported, or none; with several operands it is the last.
    const char *in;
    const char *out;
};

// Status 0 is expected of each row, those with diagnostics included: a bad option or level is
// reported on standard error and the run still ends in its report.
void check_reports(const std::vector<ReportRow> &rows)
{
    for (const ReportRow &r : rows)
        check(test_cmd(r.elements), Sink::pipe, Sink::pipe, {report(r.modes, r.level, r.in, r.out), r.err, 0});
}

// The expected reports are written out here without report(), so that an error in that helper,
// which the other tests share, cannot pass unseen.
TEST(DriverReport, LiteralText)
{
    check({"test"}, Sink::pipe, Sink::pipe,
          {"not in interactive mode\nnot in force mode\nnot in recursive mode\nverbosity level: 5\n"
           "no input filename\nno output filename\n",
           "", 0});
    // The options stand behind the operand "in" and must still take effect, the three modes
    // bundled in one element.
    check(test_cmd({"in", "-o", "out", "-v3", "-ifr"}), Sink::pipe, Sink::pipe,
          {"in interactive mode\nin force mode\nin recursive mode\nverbosity level: 3\ninput filename: in\n"
           "output filename: out\n",
           "", 0});
}

// The -v rows fix how its optional argument works. It must be attached: "-v7" sets 7, while "-v",
// "7" leaves level 5 and makes 7 the operand. Digits are read as decimal up to the first other
// byte, so "-v010" is 10, "-v0x5" is 0 and "-v3x" is 3. A bare -v or a rejected value puts the
// level back to 5, as "-v7", "-vx" shows; it does not keep the 7.
TEST(DriverReport, CommandLines)
{
    const std::string x = invalid("test", 'x');
    const std::string o = missing("test", 'o');
    // The -o rows fix the look-ahead. When the next element begins with '-', -o takes the first
    // later one that does not: "-o", "-i", "name" turns interactive mode on and gives "name" to
    // -o. With no such element it is a missing argument. Text attached to the letter is the
    // argument whole, so "-ov", "7" names the output "v" and leaves 7 as the operand. "-:" behaves
    // as a letter that needs an argument: alone it is diagnosed, and before "x" it takes the "x"
    // silently.
    check_reports({
        {{}, "", "", 5, none, none},
        {{"-v"}, "", "", 5, none, none},
        {{"-v7"}, "", "", 7, none, none},
        {{"-v", "7"}, "", "", 5, "7", none},
        {{"-v0"}, "", "", 0, none, none},
        {{"-v10"}, "", "", 10, none, none},
        {{"-v11"}, range, "", 5, none, none},
        {{"-v-1"}, range, "", 5, none, none},
        {{"-vx"}, required, "", 5, none, none},
        {{"-v-"}, required, "", 5, none, none},
        {{"-v3x"}, "", "", 3, none, none},
        {{"-v", "3x"}, "", "", 5, "3x", none},
        {{"-v+7"}, "", "", 7, none, none},
        {{"-v 7"}, "", "", 7, none, none},
        {{"-v010"}, "", "", 10, none, none},
        {{"-v0x5"}, "", "", 0, none, none},
        {{"-vi"}, required, "", 5, none, none},
        {{"-iv7"}, "", "i", 7, none, none},
        {{"-v7", "-v"}, "", "", 5, none, none},
        {{"-v7", "-vx"}, required, "", 5, none, none},
        {{"-v7", "-v3"}, "", "", 3, none, none},
        {{"a", "b", "c"}, "", "", 5, "c", none},
        {{"a", "-i", "b"}, "", "i", 5, "b", none},
        {{""}, "", "", 5, "", none},
        {{"-"}, "", "", 5, "-", none},
        {{"-o", "a", "-o", "b"}, "", "", 5, none, "b"},
        {{"-oout"}, "", "", 5, none, "out"},
        {{"-ov", "7"}, "", "", 5, "7", "v"},
        {{"-ooo"}, "", "", 5, none, "oo"},
        {{"-o"}, o, "", 5, none, none},
        {{"-i", "-o"}, o, "i", 5, none, none},
        {{"-o", "-i", "name"}, "", "i", 5, none, "name"},
        {{"-o", "-i", "-f", "name", "in"}, "", "if", 5, "in", "name"},
        {{"-x"}, x, "", 5, none, none},
        {{"-v", "-7"}, invalid("test", '7'), "", 5, none, none},
        {{"-ixf"}, x, "i", 5, none, none},
        {{"-xh"}, x, "", 5, none, none},
        {{"-:"}, missing("test", ':'), "", 5, none, none},
        {{"-:", "x"}, "", "", 5, none, none},
        {{"-ifr"}, "", "ifr", 5, none, none},
        {{"--", "-i"}, "", "", 5, "-i", none},
        {{"-i", "--", "-f", "x"}, "", "i", 5, "x", none},
        {{"--"}, "", "", 5, none, none},
        {{"in", "-o", "out", "-v3", "-ifr"}, "", "ifr", 3, "in", "out"},
    });
}

// The first -h replaces the report with the usage text and stops the scan, even within a bundle:
// in "-hx" the x is not diagnosed. Diagnostics for what stands before it are still expected,
// including the one for an -o that finds nothing but the -h behind it.
TEST(DriverHelp, UsageTextEndsTheRun)
{
    struct {
        std::vector<std::string> elements;
        std::string err;
    } const rows[] = {
        {{"-h"}, ""},
        {{"-i", "-h"}, ""},
        {{"-h", "-i"}, ""},
        {{"-ih"}, ""},
        {{"-hi"}, ""},
        {{"-x", "-h"}, invalid("test", 'x')},
        {{"-i", "-vx", "-h"}, required},
        {{"-o", "-h"}, missing("test", 'o')},
        // Nothing behind the -h is scanned: no diagnostic for what follows.
        {{"-h", "-x", "-v11", "-o"}, ""},
        {{"-hx"}, ""},
        {{"-v11", "-h", "-x"}, range},
    };
    // Status 0 is expected here too, whether or not a diagnostic came before the -h.
    for (const auto &r : rows)
        check(test_cmd(r.elements), Sink::pipe, Sink::pipe, {usage, r.err, 0});
}

// Several numbers are chosen to land in 0..10 if cut to fewer bits: 4294967299 is 2^32 + 3 and
// would become 3, -4294967291 is 5 - 2^32 and would become 5, and 18446744073709551623 is 2^64 + 7
// and would become 7. Each must give the range line and level 5.
TEST(DriverVerbosity, NumbersBeyondIntAndWhiteSpace)
{
    // Two literals below are split before the 7 because a hex escape takes in all hex digits that
    // follow: "\xa07" would be one escape and not the byte 0xa0 and a digit. The range check comes
    // before trailing text matters, so "-v4294967299x" is out of range while "-v3x" is accepted as
    // 3.
    check_reports({
        // Numbers that do not fit an int are out of range, never wrapped
        // around into 0..10.
        {{"-v4294967299"}, range, "", 5, none, none},
        {{"-v-2147483649"}, range, "", 5, none, none},
        {{"-v99999999999999999999"}, range, "", 5, none, none},
        {{"-v-99999999999999999999"}, range, "", 5, none, none},
        {{"-v2147483647"}, range, "", 5, none, none},
        {{"-v2147483648"}, range, "", 5, none, none},
        {{"-v-2147483648"}, range, "", 5, none, none},
        {{"-v4294967296"}, range, "", 5, none, none},
        {{"-v4294967303"}, range, "", 5, none, none},
        {{"-v-4294967291"}, range, "", 5, none, none},
        {{"-v9223372036854775807"}, range, "", 5, none, none},
        {{"-v9223372036854775808"}, range, "", 5, none, none},
        {{"-v18446744073709551623"}, range, "", 5, none, none},
        {{"-v4294967299x"}, range, "", 5, none, none},
        {{"-v 4294967299"}, range, "", 5, none, none},
        {{"-v7", "-v4294967299"}, range, "", 5, none, none},
        {{"-v4294967299", "-v8"}, range, "", 8, none, none},
        // Many digits are not too many when the value is small.
        {{"-v00000000000000000000000007"}, "", "", 7, none, none},
        {{"-v-0"}, "", "", 0, none, none},
        {{"-v+0"}, "", "", 0, none, none},
        {{"-v+10"}, "", "", 10, none, none},
        {{"-v-010"}, range, "", 5, none, none},
        {{"-v 11"}, range, "", 5, none, none},
        // The six white-space bytes lead a number; no other byte does.
        {{"-v\t7"}, "", "", 7, none, none},
        {{"-v\n7"}, "", "", 7, none, none},
        {{"-v\v7"}, "", "", 7, none, none},
        {{"-v\f7"}, "", "", 7, none, none},
        {{"-v\r7"}, "", "", 7, none, none},
        {{"-v \t\n\v\f\r7"}, "", "", 7, none, none},
        {{"-v\t+7"}, "", "", 7, none, none},
        {{"-v\r-3"}, range, "", 5, none, none},
        {{"-v7 "}, "", "", 7, none, none},
        {{"-v1 0"}, "", "", 1, none, none},
        {{"-v\xa0"
          "7"},
         required, "", 5, none, none},
        {{"-v\x1c"
          "7"},
         required, "", 5, none, none},
        {{"-v\b7"}, required, "", 5, none, none},
        // No digit where the number should start.
        {{"-v+"}, required, "", 5, none, none},
        {{"-v "}, required, "", 5, none, none},
        {{"-v\t"}, required, "", 5, none, none},
        {{"-v \t\n\v\f\r"}, required, "", 5, none, none},
        {{"-v+ 7"}, required, "", 5, none, none},
        {{"-v- 7"}, required, "", 5, none, none},
        {{"-v++7"}, required, "", 5, none, none},
        {{"-v+-7"}, required, "", 5, none, none},
        {{"-v--7"}, required, "", 5, none, none},
        {{"-v7", "-v+"}, required, "", 5, none, none},
        // Diagnostics come in the order of their elements.
        {{"-v11", "-x", "-vy", "-o"}, range + invalid("test", 'x') + required + missing("test", 'o'), "", 5, none,
         none},
    });
}

// A report or usage text that does not reach standard output is a failure,
// reported once, headed by element 0; a diagnostic that cannot be written
// changes nothing.
TEST(DriverWriteError, FullOrClosedStreams)
{
    // This string serves as element 0 in two rows, hence the set of bytes that a program's name
    // can carry.
    const std::string bytes = process::carried_bytes(true);
    // Far beyond any stdio buffer.
    const std::string big_operand(std::min<std::size_t>(100000, process::largest_element()), 'a');
    // Element 0 is part of each row here, because the error line begins with it and several rows
    // vary it. A short report stays in the stdio buffer until it is flushed, while the big operand
    // makes a write fail during output; both must end in a single error line and status 1.
    // Diagnostics of the scan come before that line, as in the row with -x and -v11.
    struct {
        std::vector<std::string> elements;
        Sink out, err;
        Expect want;
    } const rows[] = {
        {{"test"}, Sink::full, Sink::pipe, {"", no_space, 1}},
        {{"test", "-h"}, Sink::full, Sink::pipe, {"", no_space, 1}},
        {{"test", "-i", "-o", "out", "in"}, Sink::full, Sink::pipe, {"", no_space, 1}},
        {{"test", "-x", "-v11"}, Sink::full, Sink::pipe, {"", invalid("test", 'x') + range + no_space, 1}},
        {{"test", "-x", "-h"}, Sink::full, Sink::pipe, {"", invalid("test", 'x') + no_space, 1}},
        {{"test", big_operand}, Sink::full, Sink::pipe, {"", no_space, 1}},
        {{"test"}, Sink::closed, Sink::pipe, {"", bad_fd, 1}},
        {{"test", "-h"}, Sink::closed, Sink::pipe, {"", bad_fd, 1}},
        {{"test", "-o"}, Sink::closed, Sink::pipe, {"", missing("test", 'o') + bad_fd, 1}},
        {{"test", big_operand}, Sink::closed, Sink::pipe, {"", bad_fd, 1}},
        {{""}, Sink::full, Sink::pipe, {"", ": write error: No space left on device\n", 1}},
        {{"/bin/test"}, Sink::full, Sink::pipe, {"", "/bin/test: write error: No space left on device\n", 1}},
        {{bytes}, Sink::full, Sink::pipe, {"", bytes + ": write error: No space left on device\n", 1}},
        {{bytes, "-h"}, Sink::closed, Sink::pipe, {"", bytes + ": write error: Bad file descriptor\n", 1}},
        // Both streams failing: no line can be written, the status still says so.
        {{"test"}, Sink::full, Sink::closed, {"", "", 1}},
        {{"test", "-h"}, Sink::closed, Sink::closed, {"", "", 1}},
        {{"test", "-x"}, Sink::full, Sink::full, {"", "", 1}},
        // Only diagnostics failing: not reported, status 0.
        {{"test", "-x", "-o"}, Sink::pipe, Sink::full, {report("", 5, none, none), "", 0}},
        {{"test", "-vq", "-h"}, Sink::pipe, Sink::full, {usage, "", 0}},
    };
    // Passed without test_cmd(), which would put a second name in front.
    for (const auto &r : rows)
        check(r.elements, r.out, r.err, r.want);
}

// With nowhere to write diagnostics, options must still work as usual: the third row has an
// invalid -x between valid options and expects interactive mode, level 2 and both names. The
// expected standard error is empty because a closed stream delivers nothing.
TEST(DriverStderrClosed, ReportAndStatusUnchanged)
{
    struct {
        std::vector<std::string> elements;
        std::string out;
    } const rows[] = {
        {{"test"}, report("", 5, none, none)},
        {{"test", "-x", "-v11", "-vq", "-o"}, report("", 5, none, none)},
        {{"test", "-i", "-x", "-ooutput", "-v2", "in"}, report("i", 2, "in", "output")},
        {{"test", "-x", "-h"}, usage},
    };
    for (const auto &r : rows)
        check(r.elements, Sink::pipe, Sink::closed, {r.out, "", 0});
}

// With no element at all the scan ends at once.  Linux may hand the program
// an empty element 0 in place of none, which only shows in the name heading
// the write error.
TEST(DriverCountZero, ReportWithDefaults)
{
    // Asked here as well as in check(), because the loop below starts the program directly and has
    // no skip of its own.
    if (const char *why = process::unsupported({}, Sink::pipe, Sink::pipe))
        GTEST_SKIP() << why;
    check({}, Sink::pipe, Sink::pipe, {report("", 5, none, none), "", 0});
    check({}, Sink::pipe, Sink::closed, {report("", 5, none, none), "", 0});
    // Run by hand and not through check(), since two texts are acceptable on standard error and an
    // Expect holds one.
    for (bool posixly : {false, true}) {
        SCOPED_TRACE(posixly ? "POSIXLY_CORRECT set" : "POSIXLY_CORRECT unset");
        const process::Outcome r = process::run({}, posixly, Sink::full, Sink::pipe);
        ASSERT_EQ(r.error, "") << "the program did not start";
        EXPECT_EQ(r.ended_by, "");
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err == no_space || r.err == ": write error: No space left on device\n") << show(r.err);
    }
}

// Elements cycling through the bytes 1..255 (those a command line carries),
// each beginning with a tag that is not '-' and tells them apart.
std::string element(char tag, std::size_t size)
{
    // Built on the first call and kept, as the tests call this function many times with large
    // sizes.
    static const std::string bytes = process::carried_bytes(false);
    // The size must be at least 1, or the tag below would have no place. The zero bytes are all
    // overwritten; one left in would cut the element short as a C string.
    std::string s(size, '\0');
    s[0] = tag;
    // The tag also shifts the cycle, so that elements with different tags differ along their
    // length and not just in byte 0: with 'A', which is 65, byte 1 is taken from index 66, with
    // 'B' from index 67. The cast keeps the index from going negative where char is signed.
    for (std::size_t i = 1; i < size; ++i)
        s[i] = bytes[(i + static_cast<unsigned char>(tag)) % bytes.size()];
    return s;
}

using process::largest_element;

TEST(DriverLarge, LongestElements)
{
    const std::size_t n = largest_element();
    const std::string a = element('A', n);
    const std::string b = element('B', n);
    // Two bytes shorter, so that "-o" and the text together are exactly the largest element.
    const std::string c = element('C', n - 2);
    check({"test", a}, Sink::pipe, Sink::pipe, {report("", 5, a.c_str(), none), "", 0});
    check({"test", "-o", b}, Sink::pipe, Sink::pipe, {report("", 5, none, b.c_str()), "", 0});
    check({"test", "-o" + c}, Sink::pipe, Sink::pipe, {report("", 5, none, c.c_str()), "", 0});
    // The look-ahead must pass over -i and carry the whole of a to -o, which leaves b as the
    // operand.
    check({"test", "-o", "-i", a, b}, Sink::pipe, Sink::pipe, {report("i", 5, b.c_str(), a.c_str()), "", 0});
    check({"test", "-v" + std::string(n - 2, '7')}, Sink::pipe, Sink::pipe, {report("", 5, none, none), range, 0});
    // Two bytes of "-v", n - 3 zeros and the 9 make n bytes again. Leading zeros add nothing to
    // the value, so this is level 9, while the equally long run of sevens above is out of range.
    check({"test", "-v" + std::string(n - 3, '0') + "9"}, Sink::pipe, Sink::pipe, {report("", 9, none, none), "", 0});
}

// More bytes than one element may hold, so several pairs of elements no
// longer than an eighth of the whole, the last of them winning.
TEST(DriverLarge, OneMebibyteOfElements)
{
    const std::size_t total = process::largest_vector();
    const std::size_t n = std::min(largest_element(), total / 8);
    // Rounded up, so that the pairs together hold at least total bytes: a total of 1048576 with n
    // at 131072 gives (1048576 + 262143) / 262144 = 4 pairs.
    const std::size_t pairs = (total + 2 * n - 1) / (2 * n);
    // Follows from n being at most an eighth of the total: a pair then holds at most a quarter.
    // The assertion guards the two formulas above against a change to one of them.
    ASSERT_GE(pairs, 4u);
    std::vector<std::string> elements{"test"};
    std::string in, out;
    for (std::size_t k = 0; k < pairs; ++k) {
        // Lower-case tags mark the arguments of -o and upper-case ones the operands, starting at
        // 'a' and 'A', so a mix-up of the two shows in the first byte.
        out = element(static_cast<char>('a' + k), n);
        in = element(static_cast<char>('A' + k), n);
        // The list gets copies; out and in keep the last pair after the loop, which is the one the
        // report must show.
        elements.insert(elements.end(), {"-o", out, in});
    }
    check(elements, Sink::pipe, Sink::pipe, {report("", 5, in.c_str(), out.c_str()), "", 0});
}

// A hundred thousand elements, or as many as one command line holds.
TEST(DriverLarge, HundredThousandElements)
{
    // A non-null result is the reason why this platform cannot take enough elements for the test
    // to mean anything.
    if (const char *why = process::few_elements())
        GTEST_SKIP() << why;
    // Each -o takes the element behind the -f that follows it.
    std::vector<std::string> elements{"test"};
    int groups = 0;
    // Up to 25000 groups of four make the hundred thousand elements. The counter lives outside the
    // loop because the checks after it need the number of groups kept.
    for (; groups < 25000; ++groups) {
        const std::string k = std::to_string(groups);
        elements.insert(elements.end(), {"-o", "-f", "n" + k, "in" + k});
        // Tested after each group, since the limit depends on the bytes as well as on the number
        // of elements.
        if (!process::fits(elements)) {
            // Takes back the group that did not fit. The break skips the increment, so groups
            // counts the complete ones alone and the size is 4 * groups + 1, the one being "test".
            elements.resize(elements.size() - 4);
            break;
        }
    }
    ASSERT_GE(groups, 1000) << "too few elements fit one command line";
    ASSERT_EQ(elements.size(), 4u * static_cast<unsigned>(groups) + 1);
    // Groups are numbered from 0: with all 25000 kept, the last is 24999 and the report must name
    // "in24999" and "n24999".
    const std::string last = std::to_string(groups - 1);
    check(elements, Sink::pipe, Sink::pipe, {report("f", 5, ("in" + last).c_str(), ("n" + last).c_str()), "", 0});

    // Megabytes on both streams at once, where a command line allows.
    const std::string big = element('Z', largest_element());
    // The big operand stays last throughout, so inserting before it moves one element and the
    // vector can grow in a simple loop.
    std::vector<std::string> noisy{"test", big};
    std::string err;
    for (int k = 0; k < 99999; ++k) {
        noisy.insert(noisy.end() - 1, "-x");
        if (!process::fits(noisy)) {
            // The last element is the operand, so the one before it is the -x just inserted, which
            // made the line too long.
            noisy.erase(noisy.end() - 2);
            break;
        }
        // Added once the -x is known to fit, which keeps one expected line for each -x in the
        // final list.
        err += invalid("test", 'x');
    }
    ASSERT_GE(noisy.size(), 1000u) << "too few elements fit one command line";
    // Both pipes can fill during this run, so whoever reads them must drain them together: reading
    // one to its end first would leave the program blocked on the other.
    check(noisy, Sink::pipe, Sink::pipe, {report("", 5, big.c_str(), none), err, 0});
}

TEST(DriverBytes, EveryByteValue)
{
    const std::string bytes = process::carried_bytes(false);
    const std::string name = process::carried_bytes(true); // as element 0
    const std::string dashed = "-" + bytes;

    check({"test", bytes}, Sink::pipe, Sink::pipe, {report("", 5, bytes.c_str(), none), "", 0});
    check({"test", "-o", bytes}, Sink::pipe, Sink::pipe, {report("", 5, none, bytes.c_str()), "", 0});
    check({"test", "-o" + bytes}, Sink::pipe, Sink::pipe, {report("", 5, none, bytes.c_str()), "", 0});
    // This string begins with '-', so as an operand it has to stand behind "--"; attached to -o,
    // as in the next check, it needs no such protection.
    check({"test", "--", dashed}, Sink::pipe, Sink::pipe, {report("", 5, dashed.c_str(), none), "", 0});
    check({"test", "-o" + dashed}, Sink::pipe, Sink::pipe, {report("", 5, none, dashed.c_str()), "", 0});
    // The whole string is rejected on its first byte, which is neither white space, a sign nor a
    // digit; the digits further in must not be found.
    check({"test", "-v" + bytes}, Sink::pipe, Sink::pipe, {report("", 5, none, none), required, 0});

    // Element 0 heads the scanner's diagnostics byte for byte; the usage
    // text names the program "test" whatever element 0 holds.
    check({name, "-x"}, Sink::pipe, Sink::pipe, {report("", 5, none, none), invalid(name, 'x'), 0});
    check({name, "-o"}, Sink::pipe, Sink::pipe, {report("", 5, none, none), missing(name, 'o'), 0});
    check({name, "-x", "-h"}, Sink::pipe, Sink::pipe, {usage, invalid(name, 'x'), 0});
    // An empty element 0 is used as it is: the line begins with the colon, and no default name
    // takes its place.
    check({"", "-x"}, Sink::pipe, Sink::pipe, {report("", 5, none, none), invalid("", 'x'), 0});
    check({"/usr/bin/test", "-x"}, Sink::pipe, Sink::pipe, {report("", 5, none, none), invalid("/usr/bin/test", 'x'), 0});
    // Element 0 is never scanned, so a name that looks like an option leaves interactive mode off.
    check({"-i", "-x"}, Sink::pipe, Sink::pipe, {report("", 5, none, none), invalid("-i", 'x'), 0});

    // Every byte as an option letter of its own element, "--" left out.
    // i, f, r and v are accepted; ':' and 'o' find no argument, since every
    // later element begins with '-'; the rest are invalid.  Up to the -h the
    // diagnostics come in byte order; behind it nothing is scanned.
    std::vector<std::string> letters{"test"}, letters_no_h{"test"};
    std::string err, err_before_h;
    for (const char c : bytes) {
        // The element "--" would end the scan and turn the rest into operands.
        if (c == '-')
            continue;
        letters.push_back(std::string("-") + c);
        if (c == 'h')
            continue;
        letters_no_h.push_back(std::string("-") + c);
        // The accepted letters add an empty line, that is nothing; a bare -v is valid and keeps
        // the level at 5.
        const std::string line = std::string("ifrv").find(c) != std::string::npos ? ""
                                 : c == ':' || c == 'o'                             ? missing("test", c)
                                                                                    : invalid("test", c);
        err += line;
        // Compared as unsigned, so that bytes from 0x80 up count as behind the 'h'. As a signed
        // char, 0xe9 would be -23, and its diagnostic would wrongly be expected before the usage
        // text.
        if (static_cast<unsigned char>(c) < 'h')
            err_before_h += line;
    }
    // The three modes are on because their letters are among the bytes; no operand appears, as
    // each element after "test" begins with '-'.
    check(letters_no_h, Sink::pipe, Sink::pipe, {report("ifr", 5, none, none), err, 0});
    check(letters, Sink::pipe, Sink::pipe, {usage, err_before_h, 0});
}

} // namespace
