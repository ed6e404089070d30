// SPDX-License-Identifier: MIT
// Random command lines, each scanned to the end and judged by the scan
// invariants of scan_check.h.  OPTSCAN_SCANS sets the number of scans
// (default 100000), OPTSCAN_SEED the seed; a fault prints both and the case
// as a table row.

#include "scan_check.h"
#include "scan_util.h" // wide_mirror
#include "splitmix.h"

#include <gtest/gtest.h>

#include <algorithm> // any_of
#include <cstdint>
#include <cstdio>
#include <cstdlib> // getenv, strtoull: the settings
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Random cases from a seed, the same on every platform.
struct rng : splitmix64 {
    unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
    bool one_in(unsigned n) { return below(n) == 0; }
    char from(const char *set) { return set[below(static_cast<unsigned>(std::strlen(set)))]; }
};

// Letters of the option strings and of the elements overlap, so that most
// letters are found; ':', '-', '+', '?' and bytes >= 128 are letters too.
const char optletters[] = "abcoabco:-+?\xe9\x80";
const char eltletters[] = "abcoabcoxz:-+?\xe9";

std::string bytes(rng &r, unsigned max)
{
    std::string s;
    for (unsigned n = r.below(max + 1); n > 0; --n)
        s += static_cast<char>(1 + r.below(255));
    return s;
}

std::string word(rng &r)
{
    static const char *const words[] = {"x", "y", "in", "out", "a", "-"};
    return r.one_in(3) ? bytes(r, 3) : words[r.below(5)];
}

std::string optstring(rng &r)
{
    static const char *const leads[] = {"", "", "", "-", "-", "+", ":", "-:", "+:"};
    std::string s = leads[r.below(sizeof leads / sizeof *leads)];
    for (unsigned n = r.below(6); n > 0; --n) {
        s += r.from(optletters);
        switch (r.below(5)) {
        case 0:
        case 1:
            s += ':';
            break;
        case 2:
            s += "::";
            break;
        }
    }
    return s;
}

// A letter for an element: mostly one the option string holds, so that
// arguments and look-aheads are common, else one of the hostile set.
char letter(rng &r, const std::string &optstring)
{
    std::string known;
    for (std::size_t i = optstring[0] == '-' ? 1 : 0; i < optstring.size(); ++i)
        if (optstring[i] != ':')
            known += optstring[i];
    return !known.empty() && !r.one_in(4) ? known[r.below(static_cast<unsigned>(known.size()))] : r.from(eltletters);
}

std::string element(rng &r, const std::string &optstring)
{
    switch (r.below(16)) {
    case 0:
        return "-";
    case 1:
    case 2:
        return "--";
    case 3:
        return "---";
    case 4:
        return "";
    case 5:
    case 6:
    case 7:
        return word(r);
    case 8:
        return bytes(r, 4);
    case 9:
        return "-" + bytes(r, 3);
    case 10:
    case 11:
        return std::string("-") + letter(r, optstring); // often one that wants a separated argument
    default: { // a cluster, perhaps with an attached argument
        std::string s = "-";
        for (unsigned n = 1 + r.below(3); n > 0; --n)
            s += letter(r, optstring);
        if (r.one_in(3))
            s += word(r);
        return s;
    }
    }
}

// Long names that share prefixes, are one edit apart, or are one letter
// long, so that exact, prefix, ambiguous and suggested matches are common.
const char *const long_names[] = {"verbose", "verb", "version", "v", "output", "out", "outfile", "color",
                                  "colour", "col", "a", "ab", "abc", "help", "hlep", "x-y", "o"};

std::vector<scan_check::long_entry> random_table(rng &r)
{
    static const int vals[] = {'a', 'b', 'o', 'v', 'x', '?', ':', 0, 300, 'c', -2};
    std::vector<scan_check::long_entry> t;
    for (unsigned n = r.below(7); n > 0; --n) {
        scan_check::long_entry e;
        e.name = r.one_in(12) ? "" : long_names[r.below(sizeof long_names / sizeof *long_names)];
        e.has_arg = r.one_in(8) ? 3 : static_cast<int>(r.below(3));
        e.flag = r.one_in(3) ? static_cast<int>(r.below(2)) : -1;
        e.val = vals[r.below(sizeof vals / sizeof *vals)];
        t.push_back(e);
    }
    return t;
}

// A long name as written: mostly one of the table's or a prefix of one,
// sometimes one edit away, sometimes any of the pool.
std::string written_name(rng &r, const scan_check::scan_case &c)
{
    std::string name = !c.table.empty() && !r.one_in(4) ? c.table[r.below(static_cast<unsigned>(c.table.size()))].name
                                                        : long_names[r.below(sizeof long_names / sizeof *long_names)];
    switch (r.below(6)) {
    case 0: // a prefix
        name.resize(r.below(static_cast<unsigned>(name.size()) + 1));
        break;
    case 1: // one edit
        if (!name.empty()) {
            std::size_t at = r.below(static_cast<unsigned>(name.size()));
            switch (r.below(4)) {
            case 0: name.erase(at, 1); break;
            case 1: name.insert(at, 1, r.from("aelrxo-")); break;
            case 2: name[at] = r.from("aelrxo-"); break;
            default:
                if (at + 1 < name.size())
                    std::swap(name[at], name[at + 1]);
            }
        }
        break;
    }
    return name;
}

std::string long_element(rng &r, const scan_check::scan_case &c)
{
    std::string e = (c.calls == scan_check::form::long_only && r.one_in(2) ? "-" : "--") + written_name(r, c);
    if (r.one_in(3))
        e += "=" + (r.one_in(3) ? std::string() : word(r));
    return e;
}

scan_check::scan_case random_case(rng &r)
{
    scan_check::scan_case c;
    c.optstring = optstring(r);
    if (r.one_in(2)) {
        c.calls = r.one_in(3) ? scan_check::form::long_only : scan_check::form::long_names;
        c.null_table = r.one_in(10);
        if (!c.null_table)
            c.table = random_table(r);
    }
    c.opterr = r.one_in(4) ? 0 : 1;
    static const scan_check::posix envs[] = {scan_check::posix::absent, scan_check::posix::absent,
                                             scan_check::posix::empty, scan_check::posix::set};
    c.env = envs[r.below(4)];
    if (r.one_in(60)) {
        c.count = r.one_in(2) ? 0 : -1;
        return c;
    }
    static const char *const names[] = {"p", "p", "p", "p", "-a", "--"};
    c.elements.push_back(r.one_in(4) ? bytes(r, 5) : names[r.below(6)]);
    for (unsigned n = r.below(9); n > 0; --n)
        c.elements.push_back(c.calls != scan_check::form::letters && r.one_in(2) ? long_element(r, c)
                                                                                  : element(r, c.optstring));
    c.count = static_cast<int>(c.elements.size());
    // The option string's first character or POSIXLY_CORRECT changing
    // between calls, at calls the scan may well reach.
    if (r.one_in(3)) {
        static const int leads[] = {'-', '+', 0, -1};
        int call = 0;
        for (unsigned n = 1 + r.below(2); n > 0; --n) {
            call += static_cast<int>(r.below(static_cast<unsigned>(c.elements.size()) + 2));
            c.changes.push_back({call, leads[r.below(4)], envs[r.below(4)]});
        }
    }
    // Exact names, for a third of the long cases.
    if (c.calls != scan_check::form::letters && r.one_in(3))
        c.flags = OPTSCAN_EXACT_NAMES;
    // Unknown options passed on, for a third of all cases.
    if (r.one_in(3))
        c.flags |= OPTSCAN_PASS_UNKNOWN;
    return c;
}

// Cases with an empty POSIXLY_CORRECT are made on every platform, so that a
// seed gives the same cases everywhere, and skipped where they cannot run;
// more are made until as many as asked for have run.
void report_skipped(std::uint64_t skipped, std::uint64_t made)
{
    if (skipped == 0)
        return;
    std::printf("%llu of %llu cases skipped: POSIXLY_CORRECT set to the empty string: this platform's "
                "environment cannot hold an empty value\n",
                static_cast<unsigned long long>(skipped), static_cast<unsigned long long>(made));
    ::testing::Test::RecordProperty("skipped_cases", std::to_string(skipped));
}

std::uint64_t setting(const char *name, std::uint64_t fallback)
{
    const char *v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::strtoull(v, nullptr, 0) : fallback;
}

// The wide scan in the place of the standard functions, for the checker:
// one wide state for the process, as they have one, behind a mirror of
// each vector (scan_util.h), which takes the standard names' flags, as
// their state has them.
wide_mirror &process_mirror()
{
    static wide_mirror m;
    return m;
}
int wide_getopt(int argc, char *const argv[], const char *os)
{
    process_mirror().take_names_flags();
    return process_mirror().getopt(argc, const_cast<char **>(argv), os);
}
int wide_getopt_long(int argc, char *const argv[], const char *os, const option *t, int *longindex)
{
    process_mirror().take_names_flags();
    return process_mirror().getopt_long(argc, const_cast<char **>(argv), os, t, longindex);
}
int wide_getopt_long_only(int argc, char *const argv[], const char *os, const option *t, int *longindex)
{
    process_mirror().take_names_flags();
    return process_mirror().getopt_long_only(argc, const_cast<char **>(argv), os, t, longindex);
}

// A wide line holds a byte above 127 as the character of that value, in
// the locale's encoding, not as the byte the checker expects.
bool beyond_ascii(const scan_check::scan_case &c)
{
    auto high = [](const std::string &s) { return std::any_of(s.begin(), s.end(), [](char ch) { return (ch & 0x80) != 0; }); };
    bool any = high(c.optstring);
    for (const std::string &e : c.elements)
        any = any || high(e);
    for (const scan_check::long_entry &e : c.table)
        any = any || high(e.name);
    return any;
}

enum class via { standard, state, wide };

// Scans random cases until `scans` of them have run here, each judged by
// the checker; through the standard functions, through states (with cases
// of their own, from seed + 2): the optscan_ functions on one state that
// every case of the chain shares, as the standard ones share the
// process's, or through the wide functions (from seed + 4), those cases
// whose bytes go beyond ASCII with their diagnostics off.  A fault names
// the OPTSCAN_SEED that repeats it.
void check_random_scans(std::uint64_t scans, std::uint64_t setting_seed, via how)
{
    const bool through_state = how == via::state;
    const std::uint64_t seed = setting_seed + (how == via::state ? 2 : how == via::wide ? 4 : 0);
    rng r{{seed}};
    scan_check::vector_chain chain;
    std::uint64_t made = 0, skipped = 0;
    {
        // One capture of standard error around all the scans (test output
        // goes to stdout); each scan still judges what every call of its
        // own wrote.
        platform::stderr_capture all_scans;
        for (; made - skipped < scans; ++made) {
            scan_check::scan_case c = random_case(r);
            c.through_state = through_state;
            if (!scan_check::runs_here(c)) {
                ++skipped;
                continue;
            }
            if (how == via::wide && beyond_ascii(c))
                c.opterr = 0;
            std::string fault = how != via::wide ? chain.scan(c)
                                : chain.scan(c, wide_getopt,
                                             c.calls == scan_check::form::long_only ? wide_getopt_long_only
                                                                                    : wide_getopt_long);
            if (!fault.empty()) {
                ADD_FAILURE() << "OPTSCAN_SEED=" << setting_seed
                              << (how == via::state ? ", state scan " : how == via::wide ? ", wide scan " : ", scan ")
                              << made + 1
                              << ": " << fault << "\n    " << scan_check::row(c);
                break;
            }
        }
    }
    std::printf("checked %llu scans, seed %llu\n", static_cast<unsigned long long>(made - skipped),
                static_cast<unsigned long long>(seed));
    report_skipped(skipped, made);
}

TEST(Invariants, HoldForRandomCommandLines)
{
    const char *env_before = std::getenv("POSIXLY_CORRECT");
    const std::string posix_before = env_before != nullptr ? env_before : "";
    const int opterr_before = opterr;

    check_random_scans(setting("OPTSCAN_SCANS", 100000), setting("OPTSCAN_SEED", 20240611), via::standard);

    const char *env_after = std::getenv("POSIXLY_CORRECT");
    EXPECT_EQ(env_after != nullptr, env_before != nullptr) << "POSIXLY_CORRECT not restored";
    if (env_after != nullptr && env_before != nullptr) {
        EXPECT_EQ(posix_before, env_after);
    }
    EXPECT_EQ(opterr, opterr_before);
}

// A quarter as many through states.
TEST(Invariants, HoldThroughStates)
{
    check_random_scans(setting("OPTSCAN_SCANS", 100000) / 4, setting("OPTSCAN_SEED", 20240611), via::state);
}

// A quarter as many through the wide functions.
TEST(Invariants, HoldThroughTheWideFunctions)
{
    check_random_scans(setting("OPTSCAN_SCANS", 100000) / 4, setting("OPTSCAN_SEED", 20240611), via::wide);
}

// The suggestion against the checker's distance, a full matrix: names of
// a small alphabet with '-' in it, short ones and ones at the 64-byte
// limit; the written name is the table's last name after 0 to 3 random
// edits, so that both bounds, two edits and fewer than the written name
// has bytes, are often just met or just missed.  Half the tables hold
// another random name first, compared just before the last: whatever a
// comparison leaves in its rows must not change the next one.
const char distance_bytes[] = "ab-";

std::string distance_name(rng &r)
{
    const unsigned length = r.one_in(3) ? 61 + r.below(6) : r.one_in(2) ? r.below(6) : r.below(67);
    std::string s;
    while (s.size() < length)
        s += r.from(distance_bytes);
    return s;
}

std::string edited(rng &r, std::string s)
{
    for (unsigned n = r.below(4); n > 0; --n) {
        const std::size_t at = r.below(static_cast<unsigned>(s.size()) + 1);
        switch (r.below(4)) {
        case 0:
            s.insert(at, 1, r.from(distance_bytes));
            break;
        case 1:
            if (at < s.size())
                s.erase(at, 1);
            break;
        case 2:
            if (at < s.size())
                s[at] = r.from(distance_bytes);
            break;
        default:
            if (at + 1 < s.size())
                std::swap(s[at], s[at + 1]);
        }
    }
    return s;
}

TEST(Invariants, SuggestionFollowsTheDistance)
{
    const std::uint64_t scans = setting("OPTSCAN_SCANS", 100000) / 4;
    const std::uint64_t seed = setting("OPTSCAN_SEED", 20240611) + 3;
    rng r{{seed}};
    scan_check::vector_chain chain;
    platform::stderr_capture all_scans;
    for (std::uint64_t i = 0; i < scans; ++i) {
        scan_check::scan_case c{"", {"p"}, 2, 1, scan_check::posix::absent, scan_check::form::long_names};
        if (r.one_in(2))
            c.table.push_back({distance_name(r), 0, -1, 'f'});
        c.table.push_back({distance_name(r), 0, -1, 'n'});
        c.elements.push_back("--" + edited(r, c.table.back().name));
        std::string fault = chain.scan(c);
        if (!fault.empty()) {
            ADD_FAILURE() << "OPTSCAN_SEED=" << seed - 3 << ", case " << i + 1 << ": " << fault << "\n    "
                          << scan_check::row(c);
            break;
        }
    }
}

// A scanner object must give what getopt gives (getopt_long and
// getopt_long_only with the same table), call by call, with the entry it
// names where *longindex is written and the same flags, and leave the
// vector in the same order, without touching the public variables.
std::string object_differs(const scan_check::scan_case &c)
{
    scan_check::detail::env_guard env(c.env);
    scan_check::heap_vector by_getopt(c), by_object(c);
    const std::size_t n = c.count > 0 ? c.elements.size() : 0;
    // An argument as the index of its element and the offset into it, so
    // that the two vectors' traces compare.
    auto where = [n](const scan_check::heap_vector &v, const char *arg) {
        if (arg == nullptr)
            return std::string("null");
        for (std::size_t i = 0; i < n; ++i)
            if (arg >= v.blocks()[i] && arg <= v.blocks()[i] + std::strlen(v.blocks()[i]))
                return std::to_string(i) + "+" + std::to_string(arg - v.blocks()[i]);
        return std::string("outside");
    };
    const char *os = c.optstring.c_str();
    const int opterr_before = opterr;
    opterr = 0;
    optopt = '?';
    // The object's form of a null table: none with single_dash::yes, and
    // one with no entry for getopt_long's.
    static const option no_entry[] = {{nullptr, 0, nullptr, 0}};
    const bool long_form = c.calls != scan_check::form::letters;
    const option *object_table = by_object.table();
    if (long_form && object_table == nullptr && c.calls == scan_check::form::long_names)
        object_table = no_entry;
    optscan::scanner s(c.count, by_object.argv(), os, object_table,
                       c.calls == scan_check::form::long_only ? optscan::single_dash::yes : optscan::single_dash::no,
                       c.flags);
    s.diagnostics(false);
    struct restore_flags {
        int v;
        ~restore_flags() { optscan_setflags(nullptr, v); }
    } names_flags{optscan_setflags(nullptr, c.flags)};
    std::string a, b;
    for (int calls = 0; calls < 4 * static_cast<int>(n) + 8; ++calls) {
        char *const marker = optarg = const_cast<char *>("untouched");
        int index = -1;
        const int r = !long_form ? getopt(c.count, by_getopt.argv(), os)
                      : c.calls == scan_check::form::long_only
                          ? getopt_long_only(c.count, by_getopt.argv(), os, by_getopt.table(), &index)
                          : getopt_long(c.count, by_getopt.argv(), os, by_getopt.table(), &index);
        a += std::to_string(r) + "=" + where(by_getopt, optarg) + "@" + std::to_string(optind) + "?" +
             std::to_string(optopt) + "#" + std::to_string(index) + "f" + std::to_string(by_getopt.flags[0]) + "," +
             std::to_string(by_getopt.flags[1]) + " ";
        optarg = marker;
        const int q = s.next();
        const int entry = s.long_option() != nullptr ? static_cast<int>(s.long_option() - object_table) : -1;
        b += std::to_string(q) + "=" + where(by_object, s.arg()) + "@" + std::to_string(s.index()) + "?" +
             std::to_string(s.error_letter()) + "#" + std::to_string(entry) + "f" + std::to_string(by_object.flags[0]) +
             "," + std::to_string(by_object.flags[1]) + " ";
        if (optarg != marker)
            return "the object wrote optarg";
        if (r == -1 && q == -1)
            break;
    }
    opterr = opterr_before;
    if (a != b)
        return "getopt gave " + a + "\n    the object gave " + b;
    for (std::size_t i = 0; i < n; ++i) {
        auto index_of = [n](const scan_check::heap_vector &v, const char *e) {
            for (std::size_t k = 0; k < n; ++k)
                if (v.blocks()[k] == e)
                    return k;
            return n;
        };
        if (index_of(by_getopt, by_getopt.argv()[i]) != index_of(by_object, by_object.argv()[i]))
            return "the final vectors differ at " + std::to_string(i);
    }
    return "";
}

TEST(Invariants, ScannerObjectsMatchGetopt)
{
    const std::uint64_t scans = setting("OPTSCAN_SCANS", 100000) / 4;
    const std::uint64_t seed = setting("OPTSCAN_SEED", 20240611) + 1;
    rng r{{seed}};
    // Both vectors of one case stay alive together, and each case's pair is
    // freed before the next: getopt may see a reused address with the same
    // count, so every case starts with a call on a vector of its own.
    static char lone[] = "p";
    static char *reset[] = {lone, nullptr};
    std::uint64_t i = 0, skipped = 0;
    for (; i - skipped < scans; ++i) {
        scan_check::scan_case c = random_case(r);
        c.changes.clear(); // an object keeps the option string it was made with
        if (!scan_check::runs_here(c)) {
            ++skipped;
            continue;
        }
        getopt(1, reset, "");
        std::string fault = object_differs(c);
        if (!fault.empty()) {
            ADD_FAILURE() << "OPTSCAN_SEED=" << seed - 1 << ", case " << i + 1 << ": " << fault << "\n    "
                          << scan_check::row(c);
            break;
        }
    }
    report_skipped(skipped, i);
}

// Faulty scanners, to show that the checker sees the faults it exists for.
// Each is getopt with one fault added, or a fixed trace played back.

int drops_operands(int argc, char *const argv[], const char *os)
{
    int r = getopt(argc, argv, os);
    while (r == 1)
        r = getopt(argc, argv, os);
    return r;
}

int skips_first_operand(int argc, char *const argv[], const char *os)
{
    int r = getopt(argc, argv, os);
    if (r == -1 && optind < argc)
        ++optind;
    return r;
}

int reorders_at_end(int argc, char *const argv[], const char *os)
{
    int r = getopt(argc, argv, os);
    if (r == -1 && argc > 2)
        std::swap(const_cast<char **>(argv)[1], const_cast<char **>(argv)[2]);
    return r;
}

int writes_twice(int argc, char *const argv[], const char *os)
{
    int r = getopt(argc, argv, os);
    if (r == '?')
        std::fputs("again\n", stderr);
    return r;
}

struct played {
    int result;
    int arg; // index of the element optarg points at, or -1 for null
    int ind;
};
const std::vector<played> *playback;

int plays_back(int, char *const argv[], const char *)
{
    static char *const *vec;
    static std::size_t at;
    if (vec != argv) {
        vec = argv;
        at = 0;
    }
    const played &p = at < playback->size() ? (*playback)[at++] : playback->back();
    optarg = p.arg >= 0 ? argv[p.arg] : nullptr;
    optind = p.ind;
    return p.result;
}

// Unknown options reported despite the pass flag.
int reports_unknown(int argc, char *const argv[], const char *os)
{
    const int flags = optscan_setflags(nullptr, 0);
    const int r = getopt(argc, argv, os);
    optscan_setflags(nullptr, flags);
    return r;
}

TEST(Invariants, CheckerRejectsFaultyScans)
{
    constexpr int pass = OPTSCAN_PASS_UNKNOWN;
    struct row {
        scan_check::step_fn step;
        std::vector<played> trace; // for plays_back
        const char *optstring;
        std::vector<std::string> elements;
        const char *fault; // part of the report expected
        std::vector<scan_check::mode_change> changes = {};
        int flags = 0;
    } rows[] = {
        {drops_operands, {}, "-a", {"p", "x", "-a"}, "expected result 1"},
        {skips_first_operand, {}, "ab", {"p", "x", "-a", "y"}, "stands in front of the operands"},
        {reorders_at_end, {}, "+a", {"p", "-a", "x", "y"}, "stop mode reordered"},
        {reorders_at_end, {}, "-a", {"p", "-a", "x", "y"}, "in-order mode reordered"},
        {writes_twice, {}, "a", {"p", "-x"}, "standard error got"},
        // the argument is also an operand, as with a look-ahead past "-" in stop mode
        {plays_back, {{'o', 3, 2}, {-1, -1, 2}}, "+o:", {"p", "-o", "-", "x"}, "also taken"},
        {plays_back, {{'a', -1, 1}, {-1, -1, 2}}, "ab", {"p", "-ab"}, "ask for 2 calls"},   // a letter lost
        {plays_back, {{'a', -1, 2}, {'a', -1, 2}, {-1, -1, 2}}, "ab", {"p", "-a"}, "the scan made 2"}, // doubled
        {plays_back, {{'a', -1, 2}, {'b', -1, 2}, {-1, -1, 2}}, "ab", {"p", "-ab"}, "optind 2"}, // mid-cluster
        {plays_back, {{'o', 1, 3}, {-1, -1, 3}}, "o:", {"p", "x", "-o"}, "not behind its option"},
        {plays_back, {{'o', 3, 2}, {1, 2, 3}, {-1, -1, 4}}, "-o:", {"p", "-o", "x", "y"}, "taken over \"x\""},
        {plays_back, {{'c', -1, 2}, {-1, -1, 2}}, "ab", {"p", "-c"}, "is neither"},
        {plays_back, {{1, 1, 2}, {-1, -1, 2}}, "ab", {"p", "x"}, "is neither"},
        {plays_back, {{'a', -1, 2}, {-1, -1, 2}, {'a', -1, 2}}, "a", {"p", "-a"}, "after -1"},
        {plays_back, {{'a', 0, 2}, {-1, -1, 2}}, "a", {"p", "-a"}, "taken as an argument"},
        {plays_back, {{-1, -1, 3}}, "a", {"p", "-a"}, "outside 0..2"},
        // a later call's mode read afresh: the look-ahead of call 1 passed "-"
        // in permute mode, so "x" is an argument and no operand
        {plays_back, {{'o', 3, 2}, {-1, -1, 2}}, "o:", {"p", "-o", "-", "x"}, "also taken",
         {{1, '+', scan_check::posix::absent}}},
        {plays_back, {{'o', 3, 2}, {-1, -1, 2}}, "o:", {"p", "-o", "-", "x"}, "also taken",
         {{1, -1, scan_check::posix::set}}},
        // in-order mode decided by the hand-back of call 1: no reordering after it
        {reorders_at_end, {}, "-a", {"p", "x", "-a", "y"}, "in-order mode reordered", {{1, 0, scan_check::posix::absent}}},
        // unknown options passed on: reported instead, set aside or handed back
        {reports_unknown, {}, "a", {"p", "-x", "-a"}, "where call 1 passes it on", {}, pass},
        {reports_unknown, {}, "-a", {"p", "-a", "-x"}, "expected result 1", {}, pass},
        // a known one set aside; half a cluster handed out; the stop-mode
        // look-ahead past an element passed on
        {plays_back, {{-1, -1, 1}}, "a", {"p", "-a"}, "does not pass it on", {}, pass},
        {plays_back, {{'v', -1, 1}, {-1, -1, 1}}, "v", {"p", "-vx"}, "the scan made 1", {}, pass},
        {plays_back, {{'o', 3, 2}, {-1, -1, 2}}, "+o:", {"p", "-o", "-x", "f"}, "also taken", {}, pass},
    };
    scan_check::vector_chain chain;
    for (const row &r : rows) {
        playback = &r.trace;
        scan_check::scan_case c{r.optstring, r.elements, static_cast<int>(r.elements.size()), 1,
                                scan_check::posix::absent};
        c.changes = r.changes;
        c.flags = r.flags;
        std::string fault = chain.scan(c, r.step);
        EXPECT_NE(fault.find(r.fault), std::string::npos) << scan_check::row(c) << "\n    reported: " << fault;
    }
    // and the real scanner passes the same cases
    for (const row &r : rows) {
        scan_check::scan_case c{r.optstring, r.elements, static_cast<int>(r.elements.size()), 1,
                                scan_check::posix::absent};
        c.changes = r.changes;
        c.flags = r.flags;
        EXPECT_EQ(chain.scan(c), "") << scan_check::row(c);
    }
}

// Faulty long-option scanners: getopt_long or getopt_long_only with one
// fault added.

int flag_on_error(int argc, char *const argv[], const char *os, const option *t, int *longindex)
{
    int index = -99;
    int r = getopt_long(argc, argv, os, t, &index);
    if (index != -99) {
        *longindex = index;
        if (r == '?' && t[index].flag != nullptr)
            *t[index].flag = t[index].val;
    }
    return r;
}

int index_on_unknown(int argc, char *const argv[], const char *os, const option *t, int *longindex)
{
    int r = getopt_long(argc, argv, os, t, longindex);
    if (r == '?' && optopt == 0)
        *longindex = 0;
    return r;
}

int never_suggests(int argc, char *const argv[], const char *os, const option *t, int *longindex)
{
    const int err = opterr;
    opterr = 0;
    int r = getopt_long(argc, argv, os, t, longindex);
    opterr = err;
    if (r == '?' && err)
        std::fprintf(stderr, "%s: unknown option '%s'\n", argv[0], argv[optind - 1]);
    return r;
}

int optional_takes_next(int argc, char *const argv[], const char *os, const option *t, int *longindex)
{
    int index = -99;
    int r = getopt_long(argc, argv, os, t, &index);
    if (index != -99) {
        *longindex = index;
        if (t[index].has_arg == optional_argument && optarg == nullptr && argv[optind] != nullptr)
            optarg = argv[optind];
    }
    return r;
}

int val_despite_flag(int argc, char *const argv[], const char *os, const option *t, int *longindex)
{
    int index = -99;
    int r = getopt_long(argc, argv, os, t, &index);
    if (index != -99) {
        *longindex = index;
        if (r == 0)
            r = t[index].val;
    }
    return r;
}

// Abbreviations taken despite exact names.
int abbreviates(int argc, char *const argv[], const char *os, const option *t, int *longindex)
{
    const int flags = optscan_setflags(nullptr, 0);
    const int r = getopt_long(argc, argv, os, t, longindex);
    optscan_setflags(nullptr, flags);
    return r;
}

// Exact names forgotten after the first call.
int drops_flags(int argc, char *const argv[], const char *os, const option *t, int *longindex)
{
    const int r = getopt_long(argc, argv, os, t, longindex);
    optscan_setflags(nullptr, 0);
    return r;
}

TEST(Invariants, CheckerRejectsFaultyLongScans)
{
    using scan_check::form;
    const std::vector<scan_check::long_entry> table = {
        {"verbose", no_argument, -1, 'v'}, {"color", optional_argument, -1, 'c'}, {"quiet", no_argument, 0, 'q'},
        {"output", required_argument, -1, 'o'}};
    struct row {
        scan_check::long_step_fn step;
        form calls;
        std::vector<std::string> elements;
        const char *fault; // part of the report expected
        int flags = 0;
    } rows[] = {
        {flag_on_error, form::long_names, {"p", "--quiet=1"}, "no flag written"},
        {index_on_unknown, form::long_names, {"p", "--zzz"}, "expected *longindex untouched"},
        {never_suggests, form::long_names, {"p", "--outptu"}, "did you mean"},
        {optional_takes_next, form::long_names, {"p", "--color", "red"}, "also taken"},
        {val_despite_flag, form::long_names, {"p", "--quiet"}, "a result of the table"},
        {getopt_long, form::long_only, {"p", "-verbose"}, "optind 1"}, // read as letters
        {getopt_long_only, form::long_names, {"p", "-output", "x"}, "expected *longindex untouched"},
        {abbreviates, form::long_names, {"p", "--verb"}, "expected *longindex untouched", OPTSCAN_EXACT_NAMES},
        {drops_flags, form::long_names, {"p", "--verbose", "--verbose"}, "the flags became 0", OPTSCAN_EXACT_NAMES},
        {never_suggests, form::long_names, {"p", "--out"}, "did you mean '--output'", OPTSCAN_EXACT_NAMES},
        {abbreviates, form::long_names, {"p", "--verb"}, "where call 1 passes it on",
         OPTSCAN_EXACT_NAMES | OPTSCAN_PASS_UNKNOWN},
        {abbreviates, form::long_only, {"p", "-zz", "-v"}, "where call 1 passes it on", OPTSCAN_PASS_UNKNOWN},
    };
    scan_check::vector_chain chain;
    for (const row &r : rows) {
        scan_check::scan_case c{"v", r.elements, static_cast<int>(r.elements.size()), 1, scan_check::posix::absent,
                                r.calls, table};
        c.flags = r.flags;
        std::string fault = chain.scan(c, nullptr, r.step);
        EXPECT_NE(fault.find(r.fault), std::string::npos) << scan_check::row(c) << "\n    reported: " << fault;
        EXPECT_EQ(chain.scan(c), "") << scan_check::row(c);
    }
}

} // namespace
