// SPDX-License-Identifier: MIT
// Long options: matching, arguments, results and errors, the suggestion,
// the ordering modes with the look-ahead, getopt_long_only and its
// fallback to letters, calls of the three functions mixed on one scan,
// optreset, and the scanner objects with a table.  Built twice: with the
// platform's struct option, and with the header's own definition of it.

#include <optscan/getopt.h>
#ifndef OPTSCAN_NO_PLATFORM_GETOPT_H
#include <getopt.h> // the C library's declarations: both must agree
#endif

#include <gtest/gtest.h>

#include "scan_util.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#ifndef OPTSCAN_PLATFORM_NOTHROW
#error "OPTSCAN_PLATFORM_NOTHROW must say whether the C library's getopt is noexcept"
#endif
static_assert(noexcept(getopt_long(0, std::declval<char *const *>(), "", nullptr, nullptr)) ==
                  (OPTSCAN_PLATFORM_NOTHROW != 0),
              "must match the C library's declaration");
static_assert(noexcept(getopt_long_only(0, std::declval<char *const *>(), "", nullptr, nullptr)) ==
                  (OPTSCAN_PLATFORM_NOTHROW != 0),
              "must match the C library's declaration");

namespace {

const int initial_optreset = optreset;
const int initial_flags = optscan_setflags(nullptr, 0); // before any test has set them

constexpr int exact = OPTSCAN_EXACT_NAMES;

int f; // the one flag of the tables

// A table kept for the program's life, every name in a heap block of
// exactly its size (see keep), so that a sanitizer sees a read on either
// side of a name.
const option *exact_table(std::initializer_list<option> entries)
{
    static std::vector<std::unique_ptr<option[]>> tables;
    option *t = tables.emplace_back(new option[entries.size()]).get();
    std::copy(entries.begin(), entries.end(), t);
    for (option *o = t; o->name != nullptr; ++o)
        o->name = keep(o->name);
    return t;
}

const option *const main_table = exact_table({
    {"verbose", no_argument, nullptr, 'v'},      // 0
    {"version", no_argument, nullptr, 'V'},      // 1
    {"output", required_argument, nullptr, 'o'}, // 2
    {"color", optional_argument, nullptr, 'c'},  // 3
    {"colour", optional_argument, nullptr, 'c'}, // 4: the same as color
    {"quiet", no_argument, &f, 1},               // 5
    {"limit", required_argument, nullptr, 'l'},  // 6
    {"debug", 3, nullptr, 'd'},                  // 7: any other has_arg is none
    {"verb", no_argument, &f, 2},                // 8
    {"debugging", no_argument, nullptr, 'd'},    // 9: the same as debug
    {nullptr, 0, nullptr, 0},
});

// A name listed twice.
const option *const dup_table = exact_table({
    {"name", no_argument, nullptr, 'a'},
    {"name", required_argument, nullptr, 'b'},
    {"nameless", no_argument, nullptr, 'c'},
    {"other", no_argument, nullptr, 'x'},
    {nullptr, 0, nullptr, 0},
});

// One name that a short prefix abbreviates, where another was meant.
const option *const auto_table = exact_table({
    {"autonuke", no_argument, nullptr, 'A'},
    {"prng", required_argument, nullptr, 'r'},
    {nullptr, 0, nullptr, 0},
});

// Names at the length limit of the suggestion, and one byte over it.
const std::string name64 = std::string(63, 'a') + "b", name65 = std::string(64, 'c') + "d";
const option *const long_table = exact_table({
    {name64.c_str(), no_argument, nullptr, 'a'},
    {name65.c_str(), no_argument, nullptr, 'c'},
    {nullptr, 0, nullptr, 0},
});
const std::string typo64 = "--" + std::string(63, 'a') + "x", typo65 = "--" + std::string(64, 'c') + "x";
const std::string typo64_line = "p: unknown option '" + typo64 + "'; did you mean '--" + name64 + "'?\n";
const std::string typo65_line = "p: unknown option '" + typo65 + "'\n";
// 64 bytes, one edit from the first 64 of name65 and two from all of it.
const std::string cut65 = "--" + std::string(63, 'c') + "x";
const std::string cut65_line = "p: unknown option '" + cut65 + "'\n";

// Names at the edges of the suggestion's comparison: an empty one, ones
// that begin with '-' or hold one behind their first byte.
const option *const blank_table = exact_table({
    {"", no_argument, nullptr, 'e'},
    {"output", no_argument, nullptr, 'o'},
    {nullptr, 0, nullptr, 0},
});
const option *const dash_a_table = exact_table({{"-a", no_argument, nullptr, 'a'}, {nullptr, 0, nullptr, 0}});
const option *const ab_table = exact_table({{"ab", no_argument, nullptr, 'a'}, {nullptr, 0, nullptr, 0}});
const option *const a_dash_b_table = exact_table({{"a-b", no_argument, nullptr, 'a'}, {nullptr, 0, nullptr, 0}});
// "xya-b" is compared right after a name that shares the written name's
// first two bytes: a comparison that reads rows it has not written yet
// finds small distances there, and takes "abc" for two edits from "xya-b".
const option *const after_near_table = exact_table({
    {"abxyz", no_argument, nullptr, 'a'},
    {"xya-b", no_argument, nullptr, 'x'},
    {nullptr, 0, nullptr, 0},
});

// Names of characters of two, three and four bytes: a suggestion counts
// characters, as the wide scan's does, not bytes.  The last name is of 64
// characters and 128 bytes, within the limit.
const std::string cyrillic64 = [] {
    std::string s;
    for (int i = 0; i < 63; ++i)
        s += "ж";
    return s + "б";
}();
const std::string cyrillic64_typo = [] {
    std::string s = "--";
    for (int i = 0; i < 63; ++i)
        s += "ж";
    return s + "x";
}();
const std::string cyrillic64_line = "p: unknown option '" + cyrillic64_typo + "'; did you mean '--" + cyrillic64 + "'?\n";
const option *const script_table = exact_table({
    {"файл", no_argument, nullptr, 'f'},
    {"名前", no_argument, nullptr, 'n'},
    {"名字", no_argument, nullptr, 'm'},
    {"х", no_argument, nullptr, 'h'},
    {"𝄢", no_argument, nullptr, 'b'},
    {"𝄞x", no_argument, nullptr, 'g'},
    {cyrillic64.c_str(), no_argument, nullptr, 'z'},
    {nullptr, 0, nullptr, 0},
});

struct row {
    const char *calls; // G getopt, L getopt_long, O getopt_long_only, call by call; the last goes on
    const char *optstring;
    const option *table;
    std::vector<const char *> elements;
    const char *trace;
    const char *err;
    const char *after = nullptr; // the elements behind "p" after the scan, when they moved
    int flags = 0;               // the standard names' flags for the scan
};

std::string describe(const row &r)
{
    std::string s = "row " + std::string(r.calls) + (r.flags ? " exact" : "") + " \"" + r.optstring + "\" /";
    for (const char *e : r.elements)
        s += " \"" + std::string(e).substr(0, 20) + "\"";
    return s;
}

// The call of the row's function for call n, adding to the trace what
// getopt's does not show: #i when *longindex was written, (f=N) when the
// flag was.
step long_step(const row &r)
{
    auto n = std::make_shared<std::size_t>(0);
    return [&r, n](int argc, char **argv, std::string &extra) {
        const char fn = nth_call(r.calls, (*n)++);
        int index = untouched_index;
        f = untouched_flag;
        const int result = fn == 'G'   ? getopt(argc, argv, r.optstring)
                           : fn == 'L' ? getopt_long(argc, argv, r.optstring, r.table, &index)
                                       : getopt_long_only(argc, argv, r.optstring, r.table, &index);
        note_long(extra, index, f);
        return result;
    };
}

const option *const none = nullptr;
const char *const requires_output = "p: option '--output' requires an argument\n";

// Element 0 is "p"; optstring "vo:" unless a row says otherwise.  Trace as
// in getopt_test.cpp (result, =optarg, @optind; ?x is 63 with optopt x,
// <n> a byte that does not print), and between result and optarg #i when
// *longindex became i, (f=N) when the flag became N.
const row rows[] = {
    // Matching: exact, a unique prefix, prefixes that give the same, ambiguous.
    {"L", "vo:", main_table, {"--verbose"}, "'v'#0@2 -1@2", ""},
    {"L", "vo:", main_table, {"--verbo"}, "'v'#0@2 -1@2", ""},
    {"L", "vo:", main_table, {"--verb"}, "0#8(f=2)@2 -1@2", ""},
    {"L", "vo:", main_table, {"--vers"}, "'V'#1@2 -1@2", ""},
    {"L", "vo:", main_table, {"--ver"}, "?<0>@2 -1@2", "p: ambiguous option '--ver' (--verbose, --version, --verb)\n"},
    {"L", "vo:", main_table, {"--col"}, "'c'#3@2 -1@2", ""},
    {"L", "vo:", main_table, {"--colou"}, "'c'#4@2 -1@2", ""},
    {"L", "vo:", main_table, {"--debu"}, "'d'#7@2 -1@2", ""},
    {"L", "vo:", main_table, {"--=x"}, "?<0>@2 -1@2", "p: unknown option '--'\n"},
    {"L", "vo:", main_table, {"---verbose"}, "?<0>@2 -1@2", "p: unknown option '---verbose'; did you mean '--verbose'?\n"},
    {"L", "vo:", dup_table, {"--name"}, "'a'#0@2 -1@2", ""},
    {"L", "vo:", dup_table, {"--nam"}, "?<0>@2 -1@2", "p: ambiguous option '--nam' (--name, --name, --nameless)\n"},
    {"L", "vo:", dup_table, {"--nmae"}, "?<0>@2 -1@2", "p: unknown option '--nmae'; did you mean '--name'?\n"},
    // Arguments: attached after '=', separated by the look-ahead, optional
    // only ever attached; flag and val; the two argument errors.
    {"L", "vo:", main_table, {"--output=file"}, "'o'#2=file@2 -1@2", ""},
    {"L", "vo:", main_table, {"--output", "file"}, "'o'#2=file@3 -1@3", ""},
    {"L", "vo:", main_table, {"--out=a=b"}, "'o'#2=a=b@2 -1@2", ""},
    {"L", "vo:", main_table, {"--output="}, "'o'#2=@2 -1@2", ""},
    {"L", "vo:", main_table, {"--output"}, "?o#2@2 -1@2", requires_output},
    {"L", "vo:", main_table, {"--color=red"}, "'c'#3=red@2 -1@2", ""},
    {"L", "vo:", main_table, {"--color", "red"}, "'c'#3@2 -1@2", ""},
    {"L", "vo:", main_table, {"--verbose=1"}, "?v#0@2 -1@2", "p: option '--verbose' takes no argument\n"},
    {"L", "vo:", main_table, {"--debug=1"}, "?d#7@2 -1@2", "p: option '--debug' takes no argument\n"},
    {"L", "vo:", main_table, {"--quiet"}, "0#5(f=1)@2 -1@2", ""},
    {"L", "vo:", main_table, {"--quiet=x"}, "?<1>#5@2 -1@2", "p: option '--quiet' takes no argument\n"},
    {"L", "vo:", main_table, {"--limit", "--verbose", "5"}, "'l'#6=5@2 'v'#0@4 -1@4", ""},
    {"L", "vo:", main_table, {"--limit", "-o", "a", "b"}, "'l'#6=a@2 'o'=b@5 -1@5", ""},
    {"L", "vo:", main_table, {"-o", "--output", "x", "y"}, "'o'=x@2 'o'#2=y@5 -1@5", ""},
    {"L", "vo:", main_table, {"--output", "--verbose"}, "?o#2@2 'v'#0@3 -1@3", requires_output},
    // The suggestion: one name within two edits and nearer than the written
    // name is long; withheld on a tie, for a far name, for a short one, and
    // beyond 64 bytes.
    {"L", "vo:", main_table, {"--outptu=3"}, "?<0>@2 -1@2", "p: unknown option '--outptu'; did you mean '--output'?\n"},
    {"L", "vo:", main_table, {"--qiuet"}, "?<0>@2 -1@2", "p: unknown option '--qiuet'; did you mean '--quiet'?\n"},
    {"L", "vo:", main_table, {"--vrb"}, "?<0>@2 -1@2", "p: unknown option '--vrb'; did you mean '--verb'?\n"},
    {"L", "vo:", main_table, {"--colr"}, "?<0>@2 -1@2", "p: unknown option '--colr'\n"},
    {"L", "vo:", main_table, {"--vb"}, "?<0>@2 -1@2", "p: unknown option '--vb'\n"},
    {"L", "vo:", main_table, {"--xyzzy"}, "?<0>@2 -1@2", "p: unknown option '--xyzzy'\n"},
    // Edits at the first characters and at both ends, where a nearest
    // script begins with an edit.
    {"L", "vo:", main_table, {"--erbose"}, "?<0>@2 -1@2", "p: unknown option '--erbose'; did you mean '--verbose'?\n"},
    {"L", "vo:", main_table, {"--xquiet"}, "?<0>@2 -1@2", "p: unknown option '--xquiet'; did you mean '--quiet'?\n"},
    {"L", "vo:", main_table, {"--uqiet"}, "?<0>@2 -1@2", "p: unknown option '--uqiet'; did you mean '--quiet'?\n"},
    {"L", "vo:", main_table, {"--lmiit"}, "?<0>@2 -1@2", "p: unknown option '--lmiit'; did you mean '--limit'?\n"},
    {"L", "vo:", main_table, {"--ebugx"}, "?<0>@2 -1@2", "p: unknown option '--ebugx'; did you mean '--debug'?\n"},
    {"L", "vo:", main_table, {"--qiuetx"}, "?<0>@2 -1@2", "p: unknown option '--qiuetx'; did you mean '--quiet'?\n"},
    {"L", "vo:", main_table, {"--ebuggx"}, "?<0>@2 -1@2", "p: unknown option '--ebuggx'\n"},
    {"L", "vo:", long_table, {typo64.c_str()}, "?<0>@2 -1@2", typo64_line.c_str()},
    {"L", "vo:", long_table, {typo65.c_str()}, "?<0>@2 -1@2", typo65_line.c_str()},
    {"L", "vo:", long_table, {cut65.c_str()}, "?<0>@2 -1@2", cut65_line.c_str()},
    // Names at the edges: an empty one passed over; "-a" one edit from a
    // name of one byte, so not nearer than it is long; swaps of the first
    // two bytes, '-' among them; a name compared right after another.
    {"L", "vo:", blank_table, {"--outptu"}, "?<0>@2 -1@2", "p: unknown option '--outptu'; did you mean '--output'?\n"},
    {"L", "vo:", dash_a_table, {"--a"}, "?<0>@2 -1@2", "p: unknown option '--a'\n"},
    {"L", "vo:", ab_table, {"--ba"}, "?<0>@2 -1@2", "p: unknown option '--ba'; did you mean '--ab'?\n"},
    {"L", "vo:", a_dash_b_table, {"---ab"}, "?<0>@2 -1@2", "p: unknown option '---ab'; did you mean '--a-b'?\n"},
    {"L", "vo:", after_near_table, {"--abc"}, "?<0>@2 -1@2", "p: unknown option '--abc'\n"},
    // A null table: every long name is unknown; getopt_long_only reads
    // letters it holds.
    {"L", "ab", none, {"--verbose", "-ab"}, "?<0>@2 'a'@2 'b'@3 -1@3", "p: unknown option '--verbose'\n"},
    {"O", "ab", none, {"-ab", "-z", "-zq"}, "'a'@1 'b'@2 ?<0>@3 ?<0>@4 -1@4",
     "p: unknown option '-z'\np: unknown option '-zq'\n"},
    // getopt_long_only: the long match first, even for one letter the
    // option string holds; letters when no single entry matches and the
    // first letter is held; else the long error, with one dash.
    {"O", "vo:l", main_table, {"-verbose", "--verbose"}, "'v'#0@2 'v'#0@3 -1@3", ""},
    {"O", "vo:l", main_table, {"-verb"}, "0#8(f=2)@2 -1@2", ""},
    {"O", "vo:l", main_table, {"-l", "10"}, "'l'#6=10@3 -1@3", ""},
    {"O", "vo:l", main_table, {"-o", "x"}, "'o'#2=x@3 -1@3", ""},
    {"O", "vo:l", main_table, {"-v"}, "'v'@2 -1@2", ""},
    {"O", "vo:l", main_table, {"-ox"}, "'o'=x@2 -1@2", ""},
    {"O", "vo:l", main_table, {"-ver"}, "'v'@1 ?e@2 -1@2", "p: invalid option -- e\n"},
    {"O", "o:", main_table, {"-ver"}, "?<0>@2 -1@2", "p: ambiguous option '-ver' (-verbose, -version, -verb)\n"},
    {"O", "o:", main_table, {"-zq"}, "?<0>@2 -1@2", "p: unknown option '-zq'\n"},
    {"O", "v", main_table, {"-outptu"}, "?<0>@2 -1@2", "p: unknown option '-outptu'; did you mean '-output'?\n"},
    {"O", "vo:l", main_table, {"-verbose=1"}, "?v#0@2 -1@2", "p: option '-verbose' takes no argument\n"},
    {"O", "vo:l", main_table, {"-limit"}, "?l#6@2 -1@2", "p: option '-limit' requires an argument\n"},
    {"O", "vo:l", main_table, {"-", "-quiet"}, "0#5(f=1)@2 -1@2", "", "-quiet -"},
    // The ordering modes: a long element is an option element like "-x".
    {"L", "vo:", main_table, {"x", "--output", "y", "--verbose", "z"}, "'o'#2=y@3 'v'#0@4 -1@4", "",
     "--output y --verbose x z"},
    {"L", "vo:", main_table, {"x", "--output"}, "?o#2@3 -1@2", requires_output, "--output x"},
    {"L", "+vo:", main_table, {"--verbose", "x", "--output"}, "'v'#0@2 -1@2", ""},
    {"L", "+o:", main_table, {"--output", "-", "x"}, "?o#2@2 -1@2", requires_output},
    {"L", "-vo:", main_table, {"x", "--output", "y", "z"}, "1=x@2 'o'#2=y@4 1=z@5 -1@5", ""},
    {"L", "vo:", main_table, {"--", "--verbose"}, "-1@2", ""},
    {"L", "-vo:", main_table, {"--", "--verbose"}, "1=--verbose@3 -1@3", ""},
    // Calls mixed on one scan: each reads the element at the scan position
    // by its own rules, and an element begun as letters goes on as letters.
    {"GO", "qu", main_table, {"-quiet"}, "'q'@1 'u'@1 ?i@2 -1@2", "p: invalid option -- i\n"},
    {"LG", "v", main_table, {"--verbose", "--verbose"}, "'v'#0@2 ?-@3 -1@3", "p: invalid option -- -\n"},
    {"GL", "v", main_table, {"--verbose", "--verbose"}, "?-@2 'v'#0@3 -1@3", "p: invalid option -- -\n"},
    {"OL", "vo:", main_table, {"-verbose", "-verbose"}, "'v'#0@2 'v'@2 ?e@3 -1@3", "p: invalid option -- e; did you mean '--verbose'?\n"},
    // Exact names: a whole name matches, '=' and all, one that is a prefix
    // of another too; an abbreviation is unknown, its line naming the one
    // name it begins, else the suggestion by edits; none for an empty name.
    {"L", "vo:", auto_table, {"--auto"}, "'A'#0@2 -1@2", ""},
    {"L", "vo:", auto_table, {"--auto"}, "?<0>@2 -1@2", "p: unknown option '--auto'; did you mean '--autonuke'?\n",
     nullptr, exact},
    {"L", "vo:", auto_table, {"--autonuke", "--prng=auto"}, "'A'#0@2 'r'#1=auto@3 -1@3", "", nullptr, exact},
    {"L", "vo:", main_table, {"--verbose", "--version"}, "'v'#0@2 'V'#1@3 -1@3", "", nullptr, exact},
    {"L", "vo:", main_table, {"--verb"}, "0#8(f=2)@2 -1@2", "", nullptr, exact},
    {"L", "vo:", main_table, {"--verbo"}, "?<0>@2 -1@2", "p: unknown option '--verbo'; did you mean '--verbose'?\n",
     nullptr, exact},
    {"L", "vo:", main_table, {"--ver"}, "?<0>@2 -1@2", "p: unknown option '--ver'; did you mean '--verb'?\n", nullptr,
     exact},
    {"L", "vo:", main_table, {"--col"}, "?<0>@2 -1@2", "p: unknown option '--col'; did you mean '--color'?\n", nullptr,
     exact},
    {"L", "vo:", main_table, {"--debu"}, "?<0>@2 -1@2", "p: unknown option '--debu'; did you mean '--debug'?\n",
     nullptr, exact},
    {"L", "vo:", main_table, {"--output=file", "--output", "x"}, "'o'#2=file@2 'o'#2=x@4 -1@4", "", nullptr, exact},
    {"L", "vo:", main_table, {"--out=file", "x"}, "?<0>@2 -1@2",
     "p: unknown option '--out'; did you mean '--output'?\n", nullptr, exact},
    {"L", "vo:", main_table, {"--quiet=x"}, "?<1>#5@2 -1@2", "p: option '--quiet' takes no argument\n", nullptr, exact},
    {"L", "vo:", main_table, {"--outptu"}, "?<0>@2 -1@2", "p: unknown option '--outptu'; did you mean '--output'?\n",
     nullptr, exact},
    {"L", "vo:", main_table, {"--=x"}, "?<0>@2 -1@2", "p: unknown option '--'\n", nullptr, exact},
    {"L", "vo:", dup_table, {"--name"}, "'a'#0@2 -1@2", "", nullptr, exact},
    {"L", "vo:", dup_table, {"--nam"}, "?<0>@2 -1@2", "p: unknown option '--nam'; did you mean '--name'?\n", nullptr,
     exact},
    {"L", "vo:", dup_table, {"--namel"}, "?<0>@2 -1@2", "p: unknown option '--namel'; did you mean '--nameless'?\n",
     nullptr, exact},
    {"L", "vo:", none, {"--verbose"}, "?<0>@2 -1@2", "p: unknown option '--verbose'\n", nullptr, exact},
    // Exact names and getopt_long_only: a whole name is long; anything
    // else is letters when its first letter is held, else unknown.
    {"O", "vo:l", main_table, {"-verbose", "-verb"}, "'v'#0@2 0#8(f=2)@3 -1@3", "", nullptr, exact},
    {"O", "vo:l", main_table, {"-verbo"}, "'v'@1 ?e@2 -1@2", "p: invalid option -- e\n", nullptr, exact},
    {"O", "vo:l", main_table, {"-out"}, "'o'=ut@2 -1@2", "", nullptr, exact},
    {"O", "vo:l", main_table, {"-outp", "--outp"}, "'o'=utp@2 ?<0>@3 -1@3",
     "p: unknown option '--outp'; did you mean '--output'?\n", nullptr, exact},
    {"O", "v", main_table, {"-outp"}, "?<0>@2 -1@2", "p: unknown option '-outp'; did you mean '-output'?\n", nullptr,
     exact},
    {"O", "o:", main_table, {"-ver"}, "?<0>@2 -1@2", "p: unknown option '-ver'; did you mean '-verb'?\n", nullptr,
     exact},
    // The flag changes nothing for letters, nor for getopt's calls.
    {"GL", "v-erb", main_table, {"--verb", "--verb"}, "'-'@1 'v'@1 'e'@1 'r'@1 'b'@2 0#8(f=2)@3 -1@3", "", nullptr,
     exact},
};

// Names of several bytes a character.  Widened byte by byte (TableWide)
// they would be other characters: the wide scan's rows of the same names
// are in wide_test.cpp.
const row script_rows[] = {
    // Characters, not bytes: 日 and 名 differ in three bytes, 😀 and 𝄞 in
    // three; ч and х in one, and 𝄡 and 𝄢 in one, but a one-letter name is
    // no nearer to them than its length; a byte that starts no character
    // is one of its own.
    {"L", "", script_table, {"--файь"}, "?<0>@2 -1@2", "p: unknown option '--файь'; did you mean '--файл'?\n"},
    {"L", "", script_table, {"--日前"}, "?<0>@2 -1@2", "p: unknown option '--日前'; did you mean '--名前'?\n"},
    {"L", "", script_table, {"--😀x"}, "?<0>@2 -1@2", "p: unknown option '--😀x'; did you mean '--𝄞x'?\n"},
    {"L", "", script_table, {"--ч"}, "?<0>@2 -1@2", "p: unknown option '--ч'\n"},
    {"L", "", script_table, {"--𝄡"}, "?<0>@2 -1@2", "p: unknown option '--𝄡'\n"},
    {"L", "", script_table, {"--файл\xD0"}, "?<0>@2 -1@2", "p: unknown option '--файл\xD0'; did you mean '--файл'?\n"},
    {"L", "", script_table, {"--\xD1\x85\x85"}, "?<0>@2 -1@2", "p: unknown option '--\xD1\x85\x85'; did you mean '--х'?\n"},
    {"L", "", script_table, {cyrillic64_typo.c_str()}, "?<0>@2 -1@2", cyrillic64_line.c_str()},
};

// A row's scan, with the row's flags for the standard names; they must
// hold to its end.
outcome run_row(const row &r, char **argv, int argc, int err = 1)
{
    EXPECT_EQ(optscan_setflags(nullptr, r.flags), 0);
    const outcome o = run_steps(long_step(r), argv, argc, err);
    EXPECT_EQ(optscan_setflags(nullptr, 0), r.flags);
    return o;
}

TEST(Long, Table)
{
    std::vector<const row *> all;
    for (const row &r : rows)
        all.push_back(&r);
    for (const row &r : script_rows)
        all.push_back(&r);
    for (const row *p : all) {
        const row &r = *p;
        SCOPED_TRACE(describe(r));
        char **argv = make_argv(r.elements);
        const int argc = static_cast<int>(r.elements.size()) + 1;
        const std::string before = show(argv, argc);
        const outcome o = run_row(r, argv, argc);
        EXPECT_EQ(o.trace, r.trace);
        EXPECT_EQ(o.err, r.err);
        EXPECT_EQ(o.vector, r.after != nullptr ? r.after : before);
    }
}

// The same rows through the wide interface, the elements and the names
// widened byte by byte, the flags on the wide state; getopt's calls are
// optscan_wgetopt's.
TEST(Long, TableWide)
{
    const platform::wide_encoding enc(platform::wide_encoding::utf8);
    for (const row &r : rows)
        for (int err : {1, 0}) {
            SCOPED_TRACE(describe(r) + (err ? "" : ", opterr 0"));
            char **argv = make_argv(r.elements);
            const int argc = static_cast<int>(r.elements.size()) + 1;
            const std::string before = show(argv, argc);
            wide_mirror wide;
            EXPECT_EQ(wide.setflags(r.flags), 0);
            std::size_t n = 0;
            const outcome o = run_steps(
                [&](int c, char **v, std::string &extra) {
                    const char fn = nth_call(r.calls, n++);
                    int index = untouched_index;
                    f = untouched_flag;
                    const int result = fn == 'G'   ? wide.getopt(c, v, r.optstring)
                                       : fn == 'L' ? wide.getopt_long(c, v, r.optstring, r.table, &index)
                                                   : wide.getopt_long_only(c, v, r.optstring, r.table, &index);
                    note_long(extra, index, f);
                    return result;
                },
                argv, argc, err);
            EXPECT_EQ(wide.setflags(0), r.flags);
            EXPECT_EQ(o.trace, r.trace);
            expect_wide_err(o.err, err ? r.err : "", enc);
            EXPECT_EQ(o.vector, r.after != nullptr ? r.after : before);
        }
}

// opterr 0 silences the diagnostics and nothing else.
TEST(Long, TableQuiet)
{
    for (const row &r : rows) {
        SCOPED_TRACE(describe(r));
        char **argv = make_argv(r.elements);
        const outcome o = run_row(r, argv, static_cast<int>(r.elements.size()) + 1, 0);
        EXPECT_EQ(o.trace, r.trace);
        EXPECT_EQ(o.err, "");
    }
}

// A null longindex is allowed, and *flag is left alone by the errors.
TEST(Long, NullLongindexAndUntouchedFlag)
{
    char **argv = make_argv({"--quiet=1", "--quiet", "--output"});
    opterr = 0;
    f = 5;
    EXPECT_EQ(getopt_long(4, argv, "", main_table, nullptr), '?');
    EXPECT_EQ(f, 5);
    EXPECT_EQ(getopt_long(4, argv, "", main_table, nullptr), 0);
    EXPECT_EQ(f, 1);
    f = 5;
    EXPECT_EQ(getopt_long(4, argv, "", main_table, nullptr), '?');
    EXPECT_EQ(optopt, 'o');
    EXPECT_EQ(f, 5);
    EXPECT_EQ(getopt_long(4, argv, "", main_table, nullptr), -1);
    opterr = 1;
}

// optreset restarts a scan of the very same vector, which nothing else
// can; any call that sees it clears it.
TEST(Optreset, RestartsTheSameVector)
{
    EXPECT_EQ(initial_optreset, 0);
    char **argv = make_argv({"-a", "--verbose", "x"});
    int index = -1;
    EXPECT_EQ(getopt_long(4, argv, "a", main_table, &index), 'a');
    EXPECT_EQ(getopt_long(4, argv, "a", main_table, &index), 'v');
    EXPECT_EQ(getopt_long(4, argv, "a", main_table, &index), -1);
    EXPECT_EQ(optind, 3);
    EXPECT_EQ(getopt_long(4, argv, "a", main_table, &index), -1);

    // Mid-scan too, and by getopt as well: element 1 comes first again.
    optreset = 1;
    EXPECT_EQ(getopt(4, argv, "a"), 'a');
    EXPECT_EQ(optreset, 0);
    EXPECT_EQ(optind, 2);
    optreset = 1;
    EXPECT_EQ(getopt_long_only(4, argv, "a", main_table, &index), 'a');
    EXPECT_EQ(getopt_long_only(4, argv, "a", main_table, &index), 'v');
    EXPECT_EQ(index, 0);
    EXPECT_EQ(getopt_long_only(4, argv, "a", main_table, &index), -1);
    EXPECT_EQ(optind, 3);
}

// A restart scans the vector as permute mode left it: the operands stand
// at the end already and are set aside again.
TEST(Optreset, RestartKeepsThePermutedOrder)
{
    platform::unset_env("POSIXLY_CORRECT");
    char **argv = make_argv({"x", "--verbose", "y", "-a"});
    EXPECT_EQ(getopt_long(5, argv, "a", main_table, nullptr), 'v');
    EXPECT_EQ(getopt_long(5, argv, "a", main_table, nullptr), 'a');
    EXPECT_EQ(getopt_long(5, argv, "a", main_table, nullptr), -1);
    EXPECT_EQ(show(argv, 5), "--verbose -a x y");
    EXPECT_EQ(optind, 3);
    optreset = 1;
    EXPECT_EQ(getopt_long(5, argv, "+a", main_table, nullptr), 'v');
    EXPECT_EQ(getopt_long(5, argv, "+a", main_table, nullptr), 'a');
    EXPECT_EQ(getopt_long(5, argv, "+a", main_table, nullptr), -1);
    EXPECT_EQ(optind, 3);
    EXPECT_EQ(show(argv, 5), "--verbose -a x y");
}

// Cleared even by a call that reads nothing; assigning optind still
// restarts nothing.
TEST(Optreset, ClearedByACountOfZeroOrLess)
{
    char *none_argv[] = {nullptr};
    for (int argc : {0, -1}) {
        optreset = 1;
        EXPECT_EQ(getopt_long(argc, none_argv, "a", main_table, nullptr), -1);
        EXPECT_EQ(optreset, 0);
        EXPECT_EQ(optind, 0);
    }
    char **argv = make_argv({"-a", "-a"});
    EXPECT_EQ(getopt(3, argv, "a"), 'a');
    optind = 1;
    EXPECT_EQ(getopt(3, argv, "a"), 'a');
    EXPECT_EQ(getopt(3, argv, "a"), -1);
    EXPECT_EQ(optind, 3);
}

// A program starts without flags; those of the standard names hold across
// new scans and optreset until set again, and a bit the library does not
// know is refused with nothing changed.
TEST(Flags, StandardNamesKeepTheirFlags)
{
    EXPECT_EQ(initial_flags, 0);
    opterr = 0;
    EXPECT_EQ(optscan_setflags(nullptr, exact), 0);
    for (int bad : {4, 8, exact | 4, 1 << 30, -1, INT_MIN}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(optscan_setflags(nullptr, bad), -1);
    }
    char **argv = make_argv({"--verb", "--verbo"});
    EXPECT_EQ(getopt_long(3, argv, "", main_table, nullptr), 0);
    EXPECT_EQ(getopt_long(3, argv, "", main_table, nullptr), '?');
    optreset = 1;
    EXPECT_EQ(getopt_long_only(3, argv, "", main_table, nullptr), 0);
    EXPECT_EQ(getopt_long_only(3, argv, "", main_table, nullptr), '?');
    EXPECT_EQ(optind, 3);
    char **next = make_argv({"--vers"}); // a new scan
    EXPECT_EQ(getopt_long(2, next, "", main_table, nullptr), '?');
    EXPECT_EQ(optopt, 0);
    optreset = 1;
    EXPECT_EQ(getopt(2, next, ""), '?'); // a new scan by getopt keeps them too
    optreset = 1;
    EXPECT_EQ(getopt_long(2, next, "", main_table, nullptr), '?');
    EXPECT_EQ(optscan_setflags(nullptr, 0), exact);
    optreset = 1;
    EXPECT_EQ(getopt_long(2, next, "", main_table, nullptr), 'V');
    EXPECT_EQ(optscan_setflags(nullptr, 0), 0);
    opterr = 1;
}

// The standard names' flags and a state's are apart: setting one leaves
// the other, and its scan, alone; a fresh state has none.
TEST(Flags, StatesAndTheStandardNamesApart)
{
    optscan_state declared = OPTSCAN_STATE_INIT, made;
    optscan_init(&made);
    EXPECT_EQ(optscan_setflags(&declared, 0), 0);
    EXPECT_EQ(optscan_setflags(&made, 0), 0);

    optscan_state st = OPTSCAN_STATE_INIT;
    st.opterr = 0;
    opterr = 0;
    char **argv = make_argv({"--verb", "--verbo"}), **other = make_argv({"--verb", "--verbo"});
    EXPECT_EQ(optscan_setflags(nullptr, exact), 0);
    EXPECT_EQ(optscan_getopt_long(&st, 3, argv, "", main_table, nullptr), 0);
    EXPECT_EQ(optscan_getopt_long(&st, 3, argv, "", main_table, nullptr), 'v') << "the standard names' flags";
    EXPECT_EQ(optscan_setflags(nullptr, 0), exact);

    EXPECT_EQ(optscan_setflags(&st, exact), 0);
    EXPECT_EQ(getopt_long(3, other, "", main_table, nullptr), 0);
    EXPECT_EQ(getopt_long(3, other, "", main_table, nullptr), 'v') << "a state's flags";
    st.optreset = 1;
    EXPECT_EQ(optscan_getopt(&st, 3, argv, ""), '?'); // a new scan by getopt's kin keeps them
    st.optreset = 1;
    EXPECT_EQ(optscan_getopt_long(&st, 3, argv, "", main_table, nullptr), 0);
    EXPECT_EQ(optscan_getopt_long(&st, 3, argv, "", main_table, nullptr), '?');
    char **next = make_argv({"--verbo"}); // a new scan
    EXPECT_EQ(optscan_getopt_long_only(&st, 2, next, "", main_table, nullptr), '?');
    EXPECT_EQ(optscan_setflags(&st, 0), exact);
    EXPECT_EQ(optscan_setflags(&declared, 0), 0) << "another state's";
    opterr = 1;
}

// Setting the flags mid-scan, or refusing a bit, leaves the scan in
// progress where it was: its ordering mode, decided by the first operand,
// is kept beside them.
TEST(Flags, SetMidScanKeepsTheScan)
{
    optscan_state st = OPTSCAN_STATE_INIT;
    char **argv = make_argv({"x", "--verb", "-v", "y"});
    EXPECT_EQ(optscan_getopt_long(&st, 5, argv, "-v", main_table, nullptr), 1);
    EXPECT_EQ(optscan_setflags(&st, exact), 0);
    optscan_state was;
    std::memcpy(&was, &st, sizeof st);
    EXPECT_EQ(optscan_setflags(&st, 4), -1);
    EXPECT_EQ(optscan_setflags(&st, -1), -1);
    EXPECT_EQ(std::memcmp(&was, &st, sizeof st), 0) << "a refused bit changed the state";
    // "+v" would stop at "y": in-order mode goes on.
    EXPECT_EQ(optscan_getopt_long(&st, 5, argv, "+v", main_table, nullptr), 0);
    EXPECT_EQ(optscan_getopt_long(&st, 5, argv, "+v", main_table, nullptr), 'v');
    EXPECT_EQ(optscan_getopt_long(&st, 5, argv, "+v", main_table, nullptr), 1);
    EXPECT_EQ(optscan_getopt_long(&st, 5, argv, "+v", main_table, nullptr), -1);
    EXPECT_EQ(optscan_setflags(&st, 0), exact);
}

// Scanner objects with a table give what getopt_long and getopt_long_only
// give, with the entry matched in place of *longindex, and never touch the
// public variables or optreset.
TEST(LongScanner, GivesWhatGetoptLongGives)
{
    struct obj_row {
        optscan::single_dash dash;
        const char *optstring;
        std::vector<const char *> elements;
        const char *trace; // result, #entry index, =arg, @index
        int flags = 0;     // given to the constructor
    } obj_rows[] = {
        {optscan::single_dash::no, "vo:", {"--verb", "--out", "-v", "x", "--col=1", "-verbose"},
         "0#8=@2 'o'#2=x@3 'v'@5 'c'#3=1@6 'v'@6 ?e@7 -1@7"},
        {optscan::single_dash::yes, "vo:", {"-verb", "-out", "-v", "x", "-col=1", "--zz"},
         "0#8=@2 'o'#2=x@3 'v'@5 'c'#3=1@6 ?<0>@7 -1@7"},
        {optscan::single_dash::no, "vo:", {"--output"}, "?o#2=@2 -1@2"},
        {optscan::single_dash::no, "vo:", {"--verb", "--out", "-v", "x", "--output=1"},
         "0#8=@2 ?<0>@3 'v'@4 'o'#2=1@5 -1@5", exact},
        {optscan::single_dash::yes, "vo:", {"-verbo", "-out", "-verbose", "--col"},
         "'v'@1 ?e@2 'o'=ut@3 'v'#0=@4 ?<0>@5 -1@5", exact},
        {optscan::single_dash::no, "vo:", {"--verbo"}, "'v'#0=@2 -1@2", exact | 4}, // refused: none
    };
    for (const obj_row &r : obj_rows) {
        SCOPED_TRACE(r.trace);
        char **argv = make_argv(r.elements);
        const int argc = static_cast<int>(r.elements.size()) + 1;
        optarg = nullptr;
        optind = 7;
        optopt = 'z';
        optreset = 0;
        f = 0;
        optscan::scanner s(argc, argv, r.optstring, main_table, r.dash, r.flags);
        s.diagnostics(false);
        std::string t;
        for (int n = 0; n < 20; ++n) {
            const int res = s.next();
            t += (n ? " " : "") + std::string(res == -1    ? "-1"
                                              : res == '?' ? "?" + letter(s.error_letter())
                                              : res == 0   ? "0"
                                                           : "'" + letter(res) + "'");
            if (s.long_option() != nullptr)
                t += "#" + std::to_string(s.long_option() - main_table) + "=" + (s.arg() ? s.arg() : "");
            else if (s.arg() != nullptr)
                t += "=" + std::string(s.arg());
            t += "@" + std::to_string(s.index());
            if (res == -1)
                break;
        }
        EXPECT_EQ(t, r.trace);
        EXPECT_EQ(optarg, nullptr);
        EXPECT_EQ(optind, 7);
        EXPECT_EQ(optopt, 'z');
        EXPECT_EQ(s.flags(0), r.flags == exact ? exact : 0);
        EXPECT_EQ(optscan_setflags(nullptr, 0), 0) << "the standard names' flags changed";
    }
}

// A scanner's flags set after it is made, kept by its scan; a range takes
// them in its constructor.
TEST(LongScanner, Flags)
{
    char **argv = make_argv({"--verb", "--verbo"});
    optscan::scanner s(3, argv, "", main_table);
    s.diagnostics(false);
    EXPECT_EQ(s.flags(exact), 0);
    EXPECT_EQ(s.flags(4), -1);
    EXPECT_EQ(s.next(), 0);
    EXPECT_EQ(s.next(), '?');
    EXPECT_EQ(s.long_option(), nullptr);
    EXPECT_EQ(s.next(), -1);
    EXPECT_EQ(s.flags(0), exact);

    char **more = make_argv({"--auto", "--autonuke"});
    std::string seen, err = stderr_of([&] {
        for (auto opt : optscan::options(3, more, "", auto_table, optscan::single_dash::no, exact))
            seen += letter(opt.letter) + " ";
    });
    EXPECT_EQ(seen, "? A ");
    EXPECT_EQ(err, "p: unknown option '--auto'; did you mean '--autonuke'?\n");
}

// Without a table the objects read "--name" as letters, as getopt does.
TEST(LongScanner, NoTableReadsLetters)
{
    char **argv = make_argv({"--x"});
    optscan::scanner s(2, argv, "x-");
    s.diagnostics(false);
    EXPECT_EQ(s.next(), '-');
    EXPECT_EQ(s.long_option(), nullptr);
    EXPECT_EQ(s.next(), 'x');
    EXPECT_EQ(s.next(), -1);
}

TEST(LongScanner, RangeForNamesTheEntry)
{
    char **argv = make_argv({"in", "--output", "-v", "out", "--quiet", "-verb"});
    optscan::options opts(7, argv, "vo:", main_table, optscan::single_dash::yes);
    std::string seen;
    f = 0;
    for (auto opt : opts) {
        seen += opt.longopt != nullptr ? std::string(opt.longopt->name) : letter(opt.letter);
        seen += opt.arg != nullptr ? "=" + std::string(opt.arg) + " " : " ";
    }
    EXPECT_EQ(seen, "output=out v quiet verb ");
    EXPECT_EQ(f, 2);
    std::vector<std::string> operands(opts.operands().begin(), opts.operands().end());
    EXPECT_EQ(operands, (std::vector<std::string>{"in"}));
}

} // namespace
