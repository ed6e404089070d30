// SPDX-License-Identifier: MIT
// Unknown options passed on (OPTSCAN_PASS_UNKNOWN): each row through the
// standard names, a state, the scanner objects and a wide state, which
// must all give the same results, lines and elements left at the end.

#include <optscan/getopt.h>

#include <gtest/gtest.h>

#include "scan_util.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int pass = OPTSCAN_PASS_UNKNOWN, exact = OPTSCAN_EXACT_NAMES;

const option table[] = {
    {"dry-run", no_argument, nullptr, 'n'},      // 0
    {"output", required_argument, nullptr, 'o'}, // 1
    {"verbose", no_argument, nullptr, 'v'},      // 2
    {"version", no_argument, nullptr, 'V'},      // 3
    {"color", optional_argument, nullptr, 'c'},  // 4
    {nullptr, 0, nullptr, 0},
};
const option *const none = nullptr;
const option no_entry[] = {{nullptr, 0, nullptr, 0}}; // the objects' null table for getopt_long

struct row {
    char fn; // G getopt, L getopt_long, O getopt_long_only
    const char *optstring;
    const option *table;
    int flags;
    std::vector<const char *> elements;
    const char *trace;
    const char *err;
    const char *left; // argv[optind..] after the scan
    int later = -1;   // the flags from the second call on; -1: the same
};

std::string describe(const row &r)
{
    std::string s = std::string("row ") + r.fn + " \"" + r.optstring + "\" flags " + std::to_string(r.flags) + " /";
    for (const char *e : r.elements)
        s += " \"" + std::string(e) + "\"";
    if (r.later >= 0)
        s += ", flags " + std::to_string(r.later) + " from the second call";
    return s;
}

// Element 0 is "p".  Trace as in long_test.cpp: the result ('x' a letter,
// ?x 63 with optopt x, 1 an operand handed back in order), #i the entry
// matched, =optarg, @optind.
const row rows[] = {
    // An unknown option is an operand of the ordering: set aside, where the
    // scan stops, handed back; no line, optopt untouched.
    {'G', "v", none, pass, {"-x", "-v", "a"}, "'v'@2 -1@2", "", "-x a"},
    {'G', "+v", none, pass, {"-v", "-x", "-v"}, "'v'@2 -1@2", "", "-x -v"},
    {'G', "-v", none, pass, {"-x", "-v", "a"}, "1=-x@2 'v'@3 1=a@4 -1@4", "", ""},
    {'G', "v", none, pass, {"--foo", "-v"}, "'v'@2 -1@2", "", "--foo"}, // getopt's letters, '-' unknown
    // A letter element is all the program's or all passed on: the letters up
    // to the first that takes an argument, which takes the rest.
    {'G', "v", none, pass, {"-vx", "-v"}, "'v'@2 -1@2", "", "-vx"},
    {'G', "vo:", none, pass, {"-vofile", "-x"}, "'v'@1 'o'=file@2 -1@2", "", "-x"},
    {'G', "+vo:", none, pass, {"-vxofile", "a"}, "-1@1", "", "-vxofile a"},
    {'G', "-v", none, pass, {"-vv", "-vxv"}, "'v'@1 'v'@2 1=-vxv@3 -1@3", "", ""},
    {'G', "v::", none, pass, {"-v3x", "-3"}, "'v'=3x@2 -1@2", "", "-3"},
    // Long names: unknown ones whole, '=' and all; an ambiguous prefix stays
    // an error, and with exact names is no name at all.
    {'L', "n", table, pass, {"--dry-run", "--foo=1", "--bar", "x"}, "'n'#0@2 -1@2", "", "--foo=1 --bar x"},
    {'L', "n", table, pass, {"--ver", "x"}, "?<0>@2 -1@2", "p: ambiguous option '--ver' (--verbose, --version)\n",
     "x"},
    {'L', "n", table, pass | exact, {"--ver", "--dry", "--dry-run"}, "'n'#0@2 -1@2", "", "--ver --dry"},
    {'L', "n", none, pass, {"--foo", "-n"}, "'n'@2 -1@2", "", "--foo"},
    {'L', "+n", table, pass, {"--foo", "--dry-run"}, "-1@1", "", "--foo --dry-run"},
    {'L', "-n", table, pass, {"--foo=x", "-n", "--bar"}, "1=--foo=x@2 'n'@3 1=--bar@4 -1@4", "", ""},
    // getopt_long_only: "-name" that is no name is passed on when its first
    // letter is not held; when it is, the letters decide.
    {'O', "vn", table, pass, {"-verbose", "-vn", "-foo", "-vq"}, "'v'#2@2 'v'@2 'n'@3 -1@3", "", "-foo -vq"},
    {'O', "v", table, pass, {"-ver"}, "-1@1", "", "-ver"},
    {'O', "n", table, pass, {"-ver"}, "?<0>@2 -1@2", "p: ambiguous option '-ver' (-verbose, -version)\n", ""},
    // The look-ahead is unchanged, and an unknown option's argument is an
    // operand; in stop mode the look-ahead stops at an element passed on.
    {'G', "o:", none, pass, {"-o", "--foo", "out"}, "'o'=out@2 -1@3", "", "--foo"},
    {'L', "n", table, pass, {"--foo", "bar", "-n"}, "'n'@2 -1@2", "", "--foo bar"},
    {'G', "o:", none, pass, {"-o", "-x", "f"}, "'o'=f@2 -1@3", "", "-x"},
    {'G', "+o:", none, pass, {"-o", "-x", "f"}, "?o@2 -1@2", "p: option requires an argument -- o\n", "-x f"},
    {'G', "-o:", none, pass, {"-o", "-x", "f"}, "'o'=f@2 1=-x@4 -1@4", "", ""},
    {'L', "+", table, pass, {"--output", "--foo", "out"}, "?o#1@2 -1@2", "p: option '--output' requires an argument\n",
     "--foo out"},
    {'L', "+", table, pass, {"--output", "--dry-run", "out"}, "'o'#1=out@2 'n'#0@4 -1@4", "", ""},
    // Errors of known options stay errors.
    {'L', "no:", table, pass, {"--dry-run=1", "-o"}, "?n#0@2 ?o@3 -1@3",
     "p: option '--dry-run' takes no argument\np: option requires an argument -- o\n", ""},
    // "--" and "-" as ever.
    {'G', "v", none, pass, {"-x", "--", "-y", "-"}, "-1@2", "", "-x -y -"},
    {'G', "+v", none, pass, {"-", "-x"}, "-1@1", "", "- -x"},
    {'G', "-v", none, pass, {"--", "-x"}, "1=-x@3 -1@3", "", ""},
    // A look-ahead stops at an element passed on behind the argument an
    // earlier one took: "c" is left, never taken by -p as well.
    {'G', "+o:p:", none, pass, {"-o", "-p", "a-b", "-x", "c"}, "'o'=a-b@2 ?p@4 -1@4",
     "p: option requires an argument -- p\n", "-x c"},
    // The flag cleared mid-scan: what was passed on stays passed on, and
    // "-" is still an operand.
    {'G', "a", none, pass, {"-x", "-a", "-"}, "'a'@2 -1@2", "", "-x -", 0},
};

std::string left(char **argv, int argc, int from)
{
    std::string s;
    for (int i = from; i < argc; ++i)
        s += (i > from ? " " : "") + std::string(argv[i]);
    return s;
}

enum class way { names, state, object, wide };
const char *const way_names[] = {"the standard names", "a state", "a scanner object", "a wide state"};

// The row's scan through one way in, to the end.
outcome scan(const row &r, way w, char **argv, int argc, int err)
{
    platform::unset_env("POSIXLY_CORRECT");
    optscan_state st = OPTSCAN_STATE_INIT;
    wide_mirror wide;
    std::unique_ptr<optscan::scanner> object;
    switch (w) {
    case way::names:
        EXPECT_EQ(optscan_setflags(nullptr, r.flags), 0);
        break;
    case way::state:
        EXPECT_EQ(optscan_setflags(&st, r.flags), 0);
        break;
    case way::wide:
        EXPECT_EQ(wide.setflags(r.flags), 0);
        break;
    case way::object:
        break;
    }
    const option *const object_table = r.fn == 'L' && r.table == nullptr ? no_entry : r.table;
    int calls = 0;
    const outcome o = run_steps(
        [&](int c, char **v, std::string &extra) {
            int index = untouched_index, result = 0;
            if (calls++ == 1 && r.later >= 0) {
                const int was = w == way::names    ? optscan_setflags(nullptr, r.later)
                                : w == way::state  ? optscan_setflags(&st, r.later)
                                : w == way::object ? object->flags(r.later)
                                                   : wide.setflags(r.later);
                EXPECT_EQ(was, r.flags);
            }
            switch (w) {
            case way::names:
                result = r.fn == 'G'   ? getopt(c, v, r.optstring)
                         : r.fn == 'L' ? getopt_long(c, v, r.optstring, r.table, &index)
                                       : getopt_long_only(c, v, r.optstring, r.table, &index);
                break;
            case way::state:
                st.opterr = opterr;
                st.optopt = optopt;
                result = r.fn == 'G'   ? optscan_getopt(&st, c, v, r.optstring)
                         : r.fn == 'L' ? optscan_getopt_long(&st, c, v, r.optstring, r.table, &index)
                                       : optscan_getopt_long_only(&st, c, v, r.optstring, r.table, &index);
                optarg = st.optarg;
                optind = st.optind;
                optopt = st.optopt;
                break;
            case way::wide:
                result = r.fn == 'G'   ? wide.getopt(c, v, r.optstring)
                         : r.fn == 'L' ? wide.getopt_long(c, v, r.optstring, r.table, &index)
                                       : wide.getopt_long_only(c, v, r.optstring, r.table, &index);
                break;
            case way::object:
                if (object == nullptr) {
                    object = std::make_unique<optscan::scanner>(
                        c, v, r.optstring, object_table, r.fn == 'O' ? optscan::single_dash::yes : optscan::single_dash::no,
                        r.flags);
                    object->diagnostics(opterr != 0);
                }
                result = object->next();
                if (object->long_option() != nullptr)
                    index = static_cast<int>(object->long_option() - object_table);
                optarg = object->arg();
                optind = object->index();
                if (result == '?')
                    optopt = object->error_letter();
                break;
            }
            note_long(extra, index, untouched_flag);
            return result;
        },
        argv, argc, err);
    const int flags_after = w == way::names    ? optscan_setflags(nullptr, 0)
                            : w == way::state  ? optscan_setflags(&st, 0)
                            : w == way::object ? object->flags(0)
                                               : wide.setflags(0);
    EXPECT_EQ(flags_after, r.later >= 0 ? r.later : r.flags) << "the flags changed during the scan";
    return o;
}

TEST(PassUnknown, Table)
{
    const platform::wide_encoding enc(platform::wide_encoding::utf8);
    for (const row &r : rows)
        for (way w : {way::names, way::state, way::object, way::wide})
            for (int err : {1, 0}) {
                SCOPED_TRACE(describe(r) + ", through " + way_names[static_cast<int>(w)] + (err ? "" : ", opterr 0"));
                char **argv = make_argv(r.elements);
                const int argc = static_cast<int>(r.elements.size()) + 1;
                const outcome o = scan(r, w, argv, argc, err);
                EXPECT_EQ(o.trace, r.trace);
                if (w == way::wide)
                    expect_wide_err(o.err, err ? r.err : "", enc);
                else
                    EXPECT_EQ(o.err, err ? r.err : "");
                EXPECT_EQ(left(argv, argc, o.end), r.left);
            }
}

} // namespace
