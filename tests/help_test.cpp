// SPDX-License-Identifier: MIT
// The docs' check and the help text: which option a doc names, the first
// option at fault, and the help's exact bytes at given widths.

#include <optscan/getopt.h>

#include <gtest/gtest.h>

#include <initializer_list>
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

} // namespace
