// SPDX-License-Identifier: MIT
// The docs' check and the help text: which option a doc names, the first
// option at fault, and the help's exact bytes at given widths.

#include <optscan/getopt.h>

#include <gtest/gtest.h>

#include "platform.h"

#include <cstdio>
#include <algorithm> // shuffle
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

int f; // the flag of the tables' flag entries

const option table[] = {
    {"verbose", no_argument, nullptr, 'v'},
    {"output", required_argument, nullptr, 'o'},
    {"color", optional_argument, nullptr, 'c'},
    {"dry-run", no_argument, &f, 1},
    {nullptr, 0, nullptr, 0},
};
// A letter whose entry sets a flag: two options.  An entry of a letter the
// option string lacks: a name alone.  A second entry of one letter: an
// option of its own.
const option flagged[] = {
    {"quiet", no_argument, &f, 'q'},
    {"xray", no_argument, nullptr, 'x'},
    {"colour", optional_argument, nullptr, 'c'},
    {"color", optional_argument, nullptr, 'c'},
    {nullptr, 0, nullptr, 0},
};
// The letter takes no argument, its entry requires one.
const option disagreeing[] = {
    {"output", required_argument, nullptr, 'o'},
    {nullptr, 0, nullptr, 0},
};
// has_arg values the scan reads as no argument.
const option odd_args[] = {
    {"verbose", 7, nullptr, 'v'},
    {"level", -1, nullptr, 'l'},
    {"quiet", 3, nullptr, 0},
    {nullptr, 0, nullptr, 0},
};
// One name in two arrays: two entries, one option for the docs.
const std::string foo_a("foo"), foo_b("foo");
const option twice_named[] = {
    {foo_a.c_str(), no_argument, nullptr, 0},
    {foo_b.c_str(), no_argument, nullptr, 0},
    {nullptr, 0, nullptr, 0},
};
const std::string long_name(200, 'n');
const option long_named[] = {
    {long_name.c_str(), no_argument, nullptr, 0},
    {nullptr, 0, nullptr, 0},
};

// Docs naming these options, without texts, ended by a null option.
std::vector<optscan_doc> docs(std::initializer_list<const char *> names)
{
    std::vector<optscan_doc> d;
    for (const char *n : names)
        d.push_back({n, nullptr, nullptr, nullptr});
    d.push_back({nullptr, nullptr, nullptr, nullptr});
    return d;
}

TEST(DocCheck, FirstOptionAtFault)
{
    struct row {
        int line;
        const char *optstring;
        const option *table;
        std::vector<optscan_doc> docs;
        const char *fault; // null: every option has its one doc
    };
    const row rows[] = {
        {__LINE__, "vo:c::", table, docs({"-v", "--output", "-c", "--dry-run"}), nullptr},
        {__LINE__, "vo:c::", table, docs({"--verbose", "-o", "--color", "--dry-run"}), nullptr},
        {__LINE__, "vo:c::", table, docs({"--dry-run", "-c", "--output"}), "-v"},
        {__LINE__, "vo:c::", table, docs({"-v", "-o", "-c"}), "--dry-run"},
        {__LINE__, "vo:c::", table, docs({"-v", "-o", "-c", "--dry-run", "--nothing"}), "--nothing"},
        {__LINE__, "vo:c::", table, docs({"-i", "-v", "-o", "-c", "--dry-run"}), "-i"},
        // The options before the docs, in the order of the option string.
        {__LINE__, "vo:c::", table, docs({"--nothing", "-v", "-c", "--dry-run"}), "-o"},
        {__LINE__, "c::o:v", table, docs({"--nothing", "--dry-run"}), "-c"},
        // Two docs of one option: the second, as it names it.
        {__LINE__, "vo:c::", table, docs({"-v", "-o", "-c", "--output", "--dry-run"}), "--output"},
        {__LINE__, "vo:c::", table, docs({"-v", "-o", "-c", "--dry-run", "--dry-run"}), "--dry-run"},
        // Not quite an option: a doc of two letters, a name's prefix, the
        // marker, a dash alone, ':', which the string only makes a letter.
        {__LINE__, "vo:c::", table, docs({"-v", "-o", "-c", "--dry-run", "-vo"}), "-vo"},
        {__LINE__, "vo:c::", table, docs({"-v", "-o", "-c", "--dry-run", "--verb"}), "--verb"},
        {__LINE__, "vo:c::", table, docs({"-v", "-o", "-c", "--dry-run", "--"}), "--"},
        {__LINE__, "vo:c::", table, docs({"-v", "-o", "-c", "--dry-run", "-"}), "-"},
        {__LINE__, ":a", nullptr, docs({"-a", "-:"}), "-:"},
        {__LINE__, "vo:c::", table, docs({"-v", "-o", "-c", "--dry-run", "verbose"}), "verbose"},
        // A null table, as for getopt; no docs at all.
        {__LINE__, "ab:", nullptr, docs({"-a", "-b"}), nullptr},
        {__LINE__, "ab:", nullptr, docs({"-a", "-b", "--all"}), "--all"},
        {__LINE__, "ab:", nullptr, {}, "-a"},
        {__LINE__, "", table, docs({}), "--verbose"},
        {__LINE__, "", nullptr, docs({}), nullptr},
        // The string's modes are no letters; a letter given twice is one.
        {__LINE__, "+:a", nullptr, docs({"-a"}), nullptr},
        {__LINE__, "-ab", nullptr, docs({"-a", "-b"}), nullptr},
        {__LINE__, "aba:", nullptr, docs({"-a", "-b"}), nullptr},
        {__LINE__, "aba:", nullptr, docs({"-a", "-b", "-a"}), "-a"},
        // Flag entries and second entries stand alone.
        {__LINE__, "qc::", flagged, docs({"-q", "--quiet", "--xray", "-c", "--color"}), nullptr},
        {__LINE__, "qc::", flagged, docs({"-q", "--quiet", "--xray", "--colour", "--color"}), nullptr},
        {__LINE__, "qc::", flagged, docs({"--quiet", "--xray", "-c", "--color"}), "-q"},
        {__LINE__, "qc::", flagged, docs({"-q", "--xray", "-c"}), "--quiet"},
        {__LINE__, "qc::", flagged, docs({"-q", "--quiet", "--xray", "-c"}), "--color"},
        {__LINE__, "qc::", flagged, docs({"-q", "--quiet", "--xray", "-c", "--color", "-x"}), "-x"},
        // A letter and its entry disagree on the argument, whatever the docs.
        {__LINE__, "o", disagreeing, docs({"-o"}), "-o"},
        {__LINE__, "o::", disagreeing, docs({"--output"}), "-o"},
        {__LINE__, "o:", disagreeing, docs({"--output"}), nullptr},
        // A has_arg that takes no argument agrees with a letter of none.
        {__LINE__, "vl", odd_args, docs({"-v", "-l", "--quiet"}), nullptr},
        {__LINE__, "v:l", odd_args, docs({"-v", "-l", "--quiet"}), "-v"},
        {__LINE__, "vl::", odd_args, docs({"-v", "-l", "--quiet"}), "-l"},
        // Names are compared by their bytes, wherever they lie.
        {__LINE__, "", twice_named, docs({"--foo"}), nullptr},
        {__LINE__, "", twice_named, docs({"--foo", "--foo"}), "--foo"},
        {__LINE__, "", twice_named, docs({}), "--foo"},
        // The letter '-' is named "--", which no name can be.
        {__LINE__, "a-b", nullptr, docs({"-a", "--", "-b"}), nullptr},
        {__LINE__, "a-b", nullptr, docs({"-a", "-b"}), "--"},
        {__LINE__, "a-b", table, docs({"-a", "--", "-b", "--verbose", "--output", "--color", "--dry-run", "--"}),
         "--"},
        {__LINE__, "-ab", nullptr, docs({"-a", "-b", "--"}), "--"},
        // A name longer than the answer holds: cut at 125 bytes.
        {__LINE__, "", long_named, docs({}), nullptr},
    };
    for (const row &r : rows) {
        const char *got = optscan_doc_check(r.optstring, r.table, r.docs.empty() ? nullptr : r.docs.data());
        const std::string expected = r.table == long_named ? "--" + long_name.substr(0, 125)
                                     : r.fault != nullptr  ? r.fault
                                                           : "(null)";
        EXPECT_EQ(got != nullptr ? std::string(got) : "(null)", expected) << "row at line " << r.line;
    }
}

// What the answer points at lasts until the next call; the docs' own
// strings are handed back themselves.
TEST(DocCheck, AnswerStorage)
{
    const std::vector<optscan_doc> d = docs({"-v", "-o", "-c", "--dry-run", "--nothing"});
    EXPECT_EQ(optscan_doc_check("vo:c::", table, d.data()), d[4].option);
    EXPECT_STREQ(optscan_doc_check("vo:c::", table, d.data() + 1), "-v");
}

// The check as the manual words it, one option and one doc at a time,
// for tables and docs far longer than the library takes in one go: the
// same answer, whatever the order of the docs and the table.
std::string expected_fault(const std::string &optstring, const std::vector<option> &t,
                           const std::vector<optscan_doc> &d)
{
    auto kind = [&](int c) {
        size_t p = optstring.find_first_not_of("+-", 0) == 0 ? 0 : 1;
        if (p < optstring.size() && optstring[p] == ':')
            ++p;
        for (; p < optstring.size(); ++p)
            if (optstring[p] != ':' && static_cast<unsigned char>(optstring[p]) == c)
                return optstring[p + 1] != ':' ? 0 : optstring[p + 2] == ':' ? 2 : 1;
        return -1;
    };
    auto arg = [](int has_arg) { return has_arg == 1 || has_arg == 2 ? has_arg : 0; };
    auto letters_entry = [&](size_t i) {
        const option &e = t[i];
        if (e.flag != nullptr || e.val <= 0 || e.val > 255 || kind(e.val) < 0)
            return false;
        for (size_t j = 0; j < i; ++j)
            if (t[j].flag == nullptr && t[j].val == e.val)
                return false;
        return true;
    };
    // An option's key: "L" and the letter, or "N" and the name.
    auto doc_key = [&](const char *o) -> std::string {
        const std::string s = o;
        if (s.size() == 2 && s[0] == '-' && s[1] != ':' && kind(static_cast<unsigned char>(s[1])) >= 0)
            return "L" + s.substr(1);
        if (s.size() > 2 && s[0] == '-' && s[1] == '-')
            for (size_t i = 0; i + 1 < t.size(); ++i)
                if (s.substr(2) == t[i].name)
                    return letters_entry(i) ? "L" + std::string(1, static_cast<char>(t[i].val)) : "N" + s.substr(2);
        return "";
    };
    struct opt {
        std::string key, spelled;
        bool disagrees;
    };
    std::vector<opt> opts;
    std::string seen;
    size_t p = !optstring.empty() && (optstring[0] == '-' || optstring[0] == '+') ? 1 : 0;
    if (p < optstring.size() && optstring[p] == ':')
        ++p;
    for (; p < optstring.size(); ++p) {
        const char c = optstring[p];
        if (c == ':' || seen.find(c) != std::string::npos)
            continue;
        seen += c;
        bool disagrees = false;
        for (size_t i = 0; i + 1 < t.size(); ++i)
            if (t[i].flag == nullptr && t[i].val == static_cast<unsigned char>(c)) {
                disagrees = arg(t[i].has_arg) != kind(static_cast<unsigned char>(c));
                break;
            }
        opts.push_back({"L" + std::string(1, c), "-" + std::string(1, c), disagrees});
    }
    for (size_t i = 0; i + 1 < t.size(); ++i)
        if (!letters_entry(i))
            opts.push_back({"N" + std::string(t[i].name), "--" + std::string(t[i].name), false});
    for (const opt &o : opts) {
        if (o.disagrees)
            return o.spelled;
        int n = 0;
        for (size_t j = 0; j + 1 < d.size(); ++j)
            if (doc_key(d[j].option) == o.key && ++n == 2)
                return d[j].option;
        if (n == 0)
            return o.spelled;
    }
    for (size_t j = 0; j + 1 < d.size(); ++j)
        if (doc_key(d[j].option).empty())
            return d[j].option;
    return "(null)";
}

TEST(DocCheck, RandomTablesAgainstTheWords)
{
    std::mt19937 rng(20270103);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    const char letters[] = "abcdefgh-:x";
    std::vector<std::string> pool;
    for (int i = 0; i < 300; ++i)
        pool.push_back("n" + std::to_string(i));
    int failures = 0;
    for (int round = 0; round < 400 && failures < 5; ++round) {
        std::string optstring = pick(4) == 0 ? "+" : pick(4) == 0 ? "-" : "";
        for (size_t n = pick(8); n-- > 0;)
            optstring += std::string(1, letters[pick(sizeof letters - 1)]) + (pick(3) == 0 ? ":" : pick(4) == 0 ? "::" : "");
        // Names from a pool small enough to repeat, each entry's own copy.
        const size_t entries = pick(3) == 0 ? pick(8) : pick(250);
        std::vector<std::string> names;
        names.reserve(entries);
        for (size_t i = 0; i < entries; ++i)
            names.push_back(pool[pick(entries / 2 + 2)]);
        std::vector<option> t;
        const int has_args[] = {0, 1, 2, 7, -1};
        for (size_t i = 0; i < entries; ++i)
            t.push_back({names[i].c_str(), has_args[pick(5)], pick(5) == 0 ? &f : nullptr,
                         pick(3) == 0 ? 0 : letters[pick(sizeof letters - 1)]});
        t.push_back({nullptr, 0, nullptr, 0});
        // The docs the table wants, shuffled, one dropped or repeated at
        // times, and now and then one that names nothing.
        std::vector<std::string> spelled;
        for (const char c : optstring)
            if (c != ':' && c != '+' && (c != '-' || &c != optstring.data()))
                spelled.push_back(std::string("-") + c);
        for (const std::string &n : names)
            spelled.push_back("--" + n);
        std::shuffle(spelled.begin(), spelled.end(), rng);
        if (!spelled.empty() && pick(3) == 0)
            spelled.erase(spelled.begin() + static_cast<std::ptrdiff_t>(pick(spelled.size())));
        if (!spelled.empty() && pick(3) == 0)
            spelled.push_back(spelled[pick(spelled.size())]);
        if (pick(4) == 0)
            spelled.insert(spelled.begin() + static_cast<std::ptrdiff_t>(pick(spelled.size() + 1)),
                           pick(2) == 0 ? "--none" : "-z");
        std::vector<optscan_doc> d;
        for (const std::string &o : spelled)
            d.push_back({o.c_str(), nullptr, nullptr, nullptr});
        d.push_back({nullptr, nullptr, nullptr, nullptr});
        const char *got = optscan_doc_check(optstring.c_str(), t.data(), d.data());
        const std::string expected = expected_fault(optstring, t, d);
        // The wide check of the same table, in wide strings, gives the same.
        auto widen = [](const std::string &n) { return std::wstring(n.begin(), n.end()); };
        const std::wstring woptstring = widen(optstring);
        std::vector<std::wstring> wnames, wspelled;
        for (const std::string &n : names)
            wnames.push_back(widen(n));
        for (const std::string &o : spelled)
            wspelled.push_back(widen(o));
        std::vector<optscan_woption> wt;
        for (size_t i = 0; i < entries; ++i)
            wt.push_back({wnames[i].c_str(), t[i].has_arg, t[i].flag, t[i].val});
        wt.push_back({nullptr, 0, nullptr, 0});
        std::vector<optscan_wdoc> wd;
        for (const std::wstring &o : wspelled)
            wd.push_back({o.c_str(), nullptr, nullptr, nullptr});
        wd.push_back({nullptr, nullptr, nullptr, nullptr});
        const wchar_t *wgot = optscan_wdoc_check(woptstring.c_str(), wt.data(), wd.data());
        if ((wgot != nullptr ? std::wstring(wgot) : L"(null)") != widen(expected)) {
            ADD_FAILURE() << "wide, round " << round << ", option string \"" << optstring << "\": expected "
                          << expected;
            ++failures;
        }
        if ((got != nullptr ? std::string(got) : "(null)") != expected) {
            ADD_FAILURE() << "round " << round << ", option string \"" << optstring << "\", " << entries
                          << " entries, " << spelled.size() << " docs: got " << (got != nullptr ? got : "(null)")
                          << ", expected " << expected;
            ++failures;
        }
    }
}

// The help's tables: every form of a synopsis; names of 18 and 19 letters,
// whose synopses alone are 24 and 25 characters long.
const option help_table[] = {
    {"output", required_argument, nullptr, 'o'},
    {"color", optional_argument, nullptr, 'c'},
    {"verbose", no_argument, nullptr, 'v'},
    {"dry-run", no_argument, &f, 1},
    {"name", required_argument, nullptr, 0},
    {"aaaaaaaaaaaaaaaaaa", no_argument, nullptr, 0},
    {"bbbbbbbbbbbbbbbbbbb", no_argument, nullptr, 0},
    {nullptr, 0, nullptr, 0},
};
const char *const help_letters = "o:c::vx:y::";

// A file of the test's own, for the help to write: another test may run
// beside this one in the same directory.
std::string out_path()
{
    return std::string("help_test.") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".out";
}

// What optscan_help writes, read back from the file before the stream is
// closed: it must have flushed it.  The stream's buffer outlasts the call.
std::string help(std::vector<optscan_doc> d, int width, int expected_status = 0)
{
    const std::string path = out_path();
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return "(cannot open " + path + ")";
    static char buffer[1 << 14];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    EXPECT_EQ(optscan_help(out, help_letters, help_table, d.data(), width), expected_status);
    std::string got;
    if (std::FILE *in = std::fopen(path.c_str(), "rb")) {
        char chunk[512];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
            got.append(chunk, n);
        std::fclose(in);
    }
    std::fclose(out);
    std::remove(path.c_str());
    return got;
}

// Docs of these options and texts.
std::vector<optscan_doc> texts(std::initializer_list<optscan_doc> entries)
{
    std::vector<optscan_doc> d(entries);
    d.push_back({nullptr, nullptr, nullptr, nullptr});
    return d;
}

TEST(Help, Layout)
{
    struct row {
        int line;
        std::vector<optscan_doc> docs;
        int width;
        const char *bytes;
    };
    const row rows[] = {
        // Every form; the docs' order; the texts two after the longest.
        {__LINE__,
         texts({{"-o", "FILE", nullptr, "write to FILE"},
                {"--color", "WHEN", "auto always never", "colour"},
                {"-v", nullptr, nullptr, "more"},
                {"-x", "NAME", nullptr, "x"},
                {"-y", "NAME", nullptr, "y"},
                {"--dry-run", nullptr, nullptr, "nothing"},
                {"--name", nullptr, nullptr, "name"}}),
         80,
         "  -o, --output=FILE   write to FILE\n"
         "  -c, --color[=WHEN]  colour\n"
         "  -v, --verbose       more\n"
         "  -x NAME             x\n"
         "  -y[NAME]            y\n"
         "      --dry-run       nothing\n"
         "      --name=ARG      name\n"},
        {__LINE__,
         texts({{"--name", "N", nullptr, "name"}, {"--output", nullptr, nullptr, "out"}, {"-c", nullptr, nullptr, "c"}}),
         80,
         "      --name=N       name\n"
         "  -o, --output=ARG   out\n"
         "  -c, --color[=ARG]  c\n"},
        // A doc naming no option is left out; without a text, the synopsis alone.
        {__LINE__,
         texts({{"-v", nullptr, nullptr, nullptr},
                {"--nothing", nullptr, nullptr, "a very long text that is never seen"},
                {"-x", "N", nullptr, ""},
                {"-y", "N", nullptr, "   "},
                {"--dry-run", nullptr, nullptr, "nothing"}}),
         80,
         "  -v, --verbose\n"
         "  -x N\n"
         "  -y[N]\n"
         "      --dry-run  nothing\n"},
        {__LINE__, texts({}), 80, ""},
        // A synopsis of 24 characters sets the column; one of 25 stands alone.
        {__LINE__,
         texts({{"-v", nullptr, nullptr, "more"}, {"--aaaaaaaaaaaaaaaaaa", nullptr, nullptr, "a"}}),
         80,
         "  -v, --verbose             more\n"
         "      --aaaaaaaaaaaaaaaaaa  a\n"},
        {__LINE__,
         texts({{"-v", nullptr, nullptr, "more"}, {"--bbbbbbbbbbbbbbbbbbb", nullptr, nullptr, "b"}}),
         80,
         "  -v, --verbose  more\n"
         "      --bbbbbbbbbbbbbbbbbbb\n"
         "                 b\n"},
        {__LINE__,
         texts({{"--bbbbbbbbbbbbbbbbbbb", nullptr, nullptr, "b c"}, {"--dry-run", nullptr, nullptr, nullptr}}),
         80,
         "      --bbbbbbbbbbbbbbbbbbb\n"
         "                 b c\n"
         "      --dry-run\n"},
        {__LINE__,
         texts({{"--bbbbbbbbbbbbbbbbbbb", nullptr, nullptr, "only long ones"}}),
         80,
         "      --bbbbbbbbbbbbbbbbbbb\n"
         "    only long ones\n"},
        // Wrapped at spaces: a line of exactly the width, one column less.
        {__LINE__,
         texts({{"-v", nullptr, nullptr, "one two three four five six"}}),
         30,
         "  -v, --verbose  one two three\n"
         "                 four five six\n"},
        {__LINE__,
         texts({{"-v", nullptr, nullptr, "one two three four five six"}}),
         29,
         "  -v, --verbose  one two\n"
         "                 three four\n"
         "                 five six\n"},
        // The spaces between words kept on a line, dropped at a break, and
        // at either end; a newline starts a line in the text column.
        {__LINE__,
         texts({{"-v", nullptr, nullptr, "  one.  Two   three   "},
                {"-x", nullptr, nullptr, "first line\nsecond"},
                {"-y", nullptr, nullptr, "one\n\ntwo  \n"}}),
         30,
         "  -v, --verbose  one.  Two\n"
         "                 three\n"
         "  -x ARG         first line\n"
         "                 second\n"
         "  -y[ARG]        one\n"
         "\n"
         "                 two\n"},
        // A tab is a blank: a break, written as a space.  Newlines and blanks
        // before the first word or after the last leave no blank behind.
        {__LINE__,
         texts({{"-v", nullptr, nullptr, "a\tb\tc\td\te\tf\tg\th\ti\tj"}, {"-x", nullptr, nullptr, "\tx\t\ty\t"}}),
         30,
         "  -v, --verbose  a b c d e f g\n"
         "                 h i j\n"
         "  -x ARG         x  y\n"},
        {__LINE__,
         texts({{"-v", nullptr, nullptr, "\n"},
                {"-x", nullptr, nullptr, "\nfirst"},
                {"-y", nullptr, nullptr, " \n \t\n "},
                {"--dry-run", nullptr, nullptr, "\t\n\nlast\n\n\n"}}),
         30,
         "  -v, --verbose\n"
         "  -x ARG\n"
         "                 first\n"
         "  -y[ARG]\n"
         "      --dry-run\n"
         "\n"
         "                 last\n"},
        // A word wider than the room stands alone, first on its line or not.
        {__LINE__,
         texts({{"-v", nullptr, nullptr, "a abcdefghijklmnopqrstu b"},
                {"-x", nullptr, nullptr, "abcdefghijklmnopqrstu b"}}),
         30,
         "  -v, --verbose  a\n"
         "                 abcdefghijklmnopqrstu\n"
         "                 b\n"
         "  -x ARG         abcdefghijklmnopqrstu\n"
         "                 b\n"},
        {__LINE__, texts({{"-v", nullptr, nullptr, "one two"}}), 1,
         "  -v, --verbose  one\n"
         "                 two\n"},
        // Columns, not bytes: é is two bytes and one column, 中 three bytes and
        // two columns.
        {__LINE__,
         texts({{"-v", nullptr, nullptr, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9\xc3\xa9"}}),
         30,
         "  -v, --verbose  \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9\xc3\xa9\n"},
        {__LINE__,
         texts({{"-v", nullptr, nullptr, "\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87 \xe4\xb8\xad\xe6\x96\x87 x"}}),
         30,
         "  -v, --verbose  \xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87 \xe4\xb8\xad\xe6\x96\x87\n"
         "                 x\n"},
        // The same in an argument's name: 24 columns in 35 bytes, and 25
        // columns in 19 characters.
        {__LINE__,
         texts({{"-o", "\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89", nullptr,
                 "out"},
                {"-v", nullptr, nullptr, "more"}}),
         80,
         "  -o, --output=\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89  out\n"
         "  -v, --verbose             more\n"},
        {__LINE__,
         texts({{"-o", "\xe6\x96\x87\xe4\xbb\xb6\xe6\x96\x87\xe4\xbb\xb6\xe6\x96\x87\xe4\xbb\xb6", nullptr, "out"},
                {"-v", nullptr, nullptr, "more"}}),
         80,
         "  -o, --output=\xe6\x96\x87\xe4\xbb\xb6\xe6\x96\x87\xe4\xbb\xb6\xe6\x96\x87\xe4\xbb\xb6\n"
         "                 out\n"
         "  -v, --verbose  more\n"},
        // The hexagrams U+4DC0..4DFF between two wide blocks are narrow.
        {__LINE__,
         texts({{"-v", nullptr, nullptr, "\xe4\xb7\x80\xe4\xb7\x81\xe4\xb7\x82\xe4\xb7\x83\xe4\xb7\x84\xe4\xb7\xbf x"}}),
         30,
         "  -v, --verbose  \xe4\xb7\x80\xe4\xb7\x81\xe4\xb7\x82\xe4\xb7\x83\xe4\xb7\x84\xe4\xb7\xbf x\n"},
        // Fullwidth forms and Hangul are wide too; a stray byte is one column.
        {__LINE__,
         texts({{"-v", nullptr, nullptr, "\xef\xbc\xa1\xef\xbc\xa2\xef\xbc\xa3\xef\xbc\xa4 \xea\xb0\x80\xea\xb0\x80 x"},
                {"-x", nullptr, nullptr, "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7 \xe4\xb8 \x80\x80"}}),
         30,
         "  -v, --verbose  \xef\xbc\xa1\xef\xbc\xa2\xef\xbc\xa3\xef\xbc\xa4 \xea\xb0\x80\xea\xb0\x80\n"
         "                 x\n"
         "  -x ARG         \xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7 \xe4\xb8\n"
         "                 \x80\x80\n"},
    };
    platform::unset_env("COLUMNS");
    for (const row &r : rows)
        EXPECT_EQ(help(r.docs, r.width), r.bytes) << "row at line " << r.line;
}

// Width 0 is the terminal's: COLUMNS when it holds a number from 20 up,
// else 80.  A width given wins over COLUMNS.
TEST(Help, TerminalWidth)
{
    const std::vector<optscan_doc> d = texts({{"-v", nullptr, nullptr, "one two three four five six"}});
    const char *const line = "  -v, --verbose  one two three four five six\n";
    const char *const at_30 = "  -v, --verbose  one two three\n"
                              "                 four five six\n";
    const char *const at_20 = "  -v, --verbose  one\n"
                              "                 two\n"
                              "                 three\n"
                              "                 four\n"
                              "                 five\n"
                              "                 six\n";
    const char *const at_43 = "  -v, --verbose  one two three four five\n"
                              "                 six\n";
    struct row {
        const char *columns; // null: not set
        int width;
        const char *bytes;
    };
    const row rows[] = {
        {nullptr, 0, line},  {"30", 0, at_30},   {"0030", 0, at_30}, {"20", 0, at_20},
        {"19", 0, line},     {"0", 0, line},     {"30x", 0, line},   {" 30", 0, line},
        {"-30", 0, line},    {"abc", 0, line},   {"", 0, line},      {"99999999999999999999", 0, line},
        {"20", 30, at_30},   {"30", 20, at_20},  {"30", -1, at_30},  {"30", 44, line},
        {"30", 43, at_43},
    };
    for (const row &r : rows) {
        if (r.columns == nullptr)
            platform::unset_env("COLUMNS");
        else if (*r.columns == '\0' && !platform::env_holds_empty)
            continue; // the variable would be absent: the first row
        else
            platform::set_env("COLUMNS", r.columns);
        EXPECT_EQ(help(d, r.width), r.bytes)
            << "COLUMNS " << (r.columns != nullptr ? r.columns : "unset") << ", width " << r.width;
    }
    platform::unset_env("COLUMNS");
}

// Random texts of words, blanks, tabs and newlines at random widths: the
// words come out in their order, a newline of the text between two words
// ends a line, no line ends in a blank or holds a tab, and a line wider
// than the width is one word in the text column.
TEST(Help, RandomTextsWrap)
{
    std::mt19937 rng(33);
    const char *const pieces[] = {"a", "bb", "ccccc", "\xc3\xa9", "\xe4\xb8\xad", " ", "  ", "\t", "\n", "abcdefghijklmnopqrstuvwxyz"};
    const size_t widths[] = {1, 2, 1, 1, 2, 0, 0, 0, 0, 26}; // the columns of each word
    int failures = 0;
    for (int round = 0; round < 500 && failures < 5; ++round) {
        std::string t;
        std::vector<std::string> words;
        bool in_word = false;
        for (size_t n = rng() % 30; n-- > 0;) {
            const size_t k = rng() % 10;
            t += pieces[k];
            if (widths[k] == 0)
                in_word = false;
            else if (in_word)
                words.back() += pieces[k];
            else
                words.push_back(pieces[k]), in_word = true;
        }
        const int width = 20 + static_cast<int>(rng() % 40);
        const std::string got = help(texts({{"-v", nullptr, nullptr, t.c_str()}}), width);
        std::vector<std::string> lines;
        for (size_t at = 0; at < got.size();) {
            const size_t nl = got.find('\n', at);
            lines.push_back(got.substr(at, nl - at));
            at = nl + 1;
        }
        std::vector<std::string> out_words;
        std::string fault;
        for (size_t i = 0; i < lines.size() && fault.empty(); ++i) {
            const std::string &l = lines[i];
            if (!l.empty() && (l.back() == ' ' || l.find('\t') != std::string::npos))
                fault = "a blank at the end or a tab";
            const std::string body = i == 0 ? (l.size() > 15 ? l.substr(15) : "") : l;
            if (i > 0 && !l.empty() && l.compare(0, 17, std::string(17, ' ')) != 0)
                fault = "a line outside the text column";
            size_t cols = 0;
            for (unsigned char c : l)
                cols += (c & 0xC0) != 0x80;
            cols += static_cast<size_t>(std::count(l.begin(), l.end(), '\xe4')); // 中 is two columns
            std::vector<std::string> on_line;
            for (size_t a = 0; a < body.size();) {
                const size_t b = body.find(' ', a);
                if (b != a)
                    on_line.push_back(body.substr(a, b - a));
                if (b == std::string::npos)
                    break;
                a = b + 1;
            }
            if (cols > static_cast<size_t>(width) && on_line.size() > 1)
                fault = "a line wider than the width";
            out_words.insert(out_words.end(), on_line.begin(), on_line.end());
        }
        if (fault.empty() && out_words != words)
            fault = "other words";
        if (!fault.empty()) {
            std::string shown;
            for (char c : t)
                shown += c == '\n' ? "\\n" : c == '\t' ? "\\t" : std::string(1, c);
            ADD_FAILURE() << fault << " at width " << width << " for \"" << shown << "\":\n" << got;
            ++failures;
        }
    }
}

// The wide help and check: letters past ASCII and past the 16 bits of a
// unit, names in other scripts, written in UTF-8 and wrapped by columns.
TEST(Help, Wide)
{
    static const optscan_woption wtable[] = {
        {L"gr\u00f6\u00dfe", required_argument, nullptr, L'\u00f6'},
        {L"\u540d\u524d", optional_argument, nullptr, 0},
        {L"clef", no_argument, nullptr, 0x1D11E},
        {L"dry-run", no_argument, &f, 1},
        {nullptr, 0, nullptr, 0},
    };
    const wchar_t *const wletters = L"\u00f6:\U0001D11Ev";
    const optscan_wdoc wdocs[] = {
        {L"-\u00f6", L"GR\u00d6SSE", nullptr, L"the size,\tin \u5b57 characters of two columns each"},
        {L"--\u540d\u524d", L"\u540d", nullptr, L"\na name"},
        {L"-\U0001D11E", nullptr, nullptr, L"the G clef"},
        {L"-v", nullptr, nullptr, L"more"},
        {L"--dry-run", nullptr, nullptr, L"nothing"},
        {nullptr, nullptr, nullptr, nullptr},
    };
    EXPECT_EQ(optscan_wdoc_check(wletters, wtable, wdocs), nullptr);
    const optscan_wdoc missing[] = {{L"-\u00f6", nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr, nullptr}};
    const wchar_t *fault = optscan_wdoc_check(wletters, wtable, missing);
    EXPECT_EQ(fault != nullptr ? std::wstring(fault) : L"(null)", L"-\U0001D11E"); // the letters first
    const optscan_wdoc twice[] = {{L"-\u00f6", nullptr, nullptr, nullptr},
                                  {L"--\u540d\u524d", nullptr, nullptr, nullptr},
                                  {L"--clef", nullptr, nullptr, nullptr},
                                  {L"-v", nullptr, nullptr, nullptr},
                                  {L"--dry-run", nullptr, nullptr, nullptr},
                                  {L"-\U0001D11E", nullptr, nullptr, nullptr},
                                  {nullptr, nullptr, nullptr, nullptr}};
    fault = optscan_wdoc_check(wletters, wtable, twice);
    EXPECT_EQ(fault != nullptr ? std::wstring(fault) : L"(null)", L"-\U0001D11E");

    const std::string path = out_path();
    std::FILE *out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(optscan_whelp(out, wletters, wtable, wdocs, 40), 0);
    std::fclose(out);
    std::string got;
    if (std::FILE *in = std::fopen(path.c_str(), "rb")) {
        char chunk[512];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
            got.append(chunk, n);
        std::fclose(in);
    }
    std::remove(path.c_str());
    // The longest synopsis, 18 columns in 24 bytes; 字 two columns, 𝄞 one.
    EXPECT_EQ(got, "  -\xc3\xb6, --gr\xc3\xb6\xc3\x9f" "e=GR\xc3\x96SSE  the size, in \xe5\xad\x97\n"
                   "                      characters of two\n"
                   "                      columns each\n"
                   "      --\xe5\x90\x8d\xe5\x89\x8d[=\xe5\x90\x8d]\n"
                   "                      a name\n"
                   "  -\xf0\x9d\x84\x9e, --clef          the G clef\n"
                   "  -v                  more\n"
                   "      --dry-run       nothing\n");
}

// A failed write gives -1: a stream opened for reading takes none, and a
// full device fails at the flush, with the whole help in the buffer.
TEST(Help, WriteFails)
{
    const std::vector<optscan_doc> d = texts({{"-v", nullptr, nullptr, "more"}});
    const std::string path = out_path();
    std::FILE *make = std::fopen(path.c_str(), "wb");
    ASSERT_NE(make, nullptr);
    std::fclose(make);
    std::FILE *in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(optscan_help(in, help_letters, help_table, d.data(), 80), -1);
    std::fclose(in);
    std::remove(path.c_str());
    EXPECT_EQ(optscan_help(nullptr, help_letters, help_table, d.data(), 80), -1);
    if (std::FILE *full = std::fopen("/dev/full", "wb")) {
        EXPECT_EQ(optscan_help(full, help_letters, help_table, d.data(), 80), -1);
        std::fclose(full);
    }
}

} // namespace
