// $Id$
// The option scanner: one letter or one long option per call, the
// look-ahead for separated arguments, and the three orderings of operands,
// on a scan state of the caller's.

#include "getopt.h"

#include <algorithm> // rotate, min
#include <cstdio>    // fprintf, fputs: the diagnostics
#include <cstdlib>   // getenv: POSIXLY_CORRECT
#include <cstring>   // strcmp, memmove; memcpy: the 1.0 scan state

// Code layout hints only; a compiler without them loses nothing else.
#if defined(__GNUC__)
#define NOINLINE [[gnu::noinline]]
#define COLD [[gnu::noinline, gnu::cold]]
#elif defined(_MSC_VER)
#define NOINLINE __declspec(noinline)
#define COLD __declspec(noinline)
#else
#define NOINLINE
#define COLD
#endif

[[maybe_unused]] static const char ID[] = "$Id$";

namespace {

// The scan in progress, inside a state.
using scan_state = decltype(optscan_state::private_);

// What a call reads besides letters: nothing (getopt), "--name"
// (getopt_long) or "-name" too (getopt_long_only).
enum class form : int { letters, long_names, long_only };

// A long name as the call found it in the table: the entry, or none; when
// several entries begin with the written name and differ, it is ambiguous.
struct found {
    int index; // -1: no single entry
    bool ambiguous;
};

// The long-option side of one call: which table, and which elements it
// reads as long names.
struct long_names {
    const ::option *table; // may be null: no name matches
    form f;
};

// In the order of one call, below: the reset rule, the pass, the long
// option (its match, the single-dash rule, the diagnostics and the
// suggestion), the letter, the look-ahead, the element advance, the
// rotation.
inline int call(optscan_state &st, int argc, char *const argv[], const char *optstring, const long_names &ln,
                int *longindex);
void reset(scan_state &s, char **argv, int argc);
inline int pass(scan_state &s, int argc, char **argv, const char *optstring, const long_names &ln, char *&arg,
                int &opt, const ::option *&entry, int err);
int long_option(scan_state &s, int argc, char **argv, const char *optstring, const long_names &ln, int dashes,
                std::size_t len, const found &m, char *&arg, int &opt, const ::option *&entry, int err);
std::size_t name_length(const char *name);
found match(const ::option *table, const char *name, std::size_t len);
bool single_dash_is_long(const found &m, const char *optstring, unsigned char first);
COLD void report_long(const char *what, const char *prog, const char *written, std::size_t len,
                      const ::option *table, const found &m);
const char *suggestion(const ::option *table, const char *name, std::size_t len);
int distance(const char *a, std::size_t n, const char *b, std::size_t m);
const char *lookup(const char *optstring, unsigned char letter);
NOINLINE char *look_ahead(scan_state &s, int argc, char **argv, const char *optstring);
void increment_index(scan_state &s, char *const *argv);
NOINLINE int permute_argv_once(scan_state &s, int argc, char **argv);

bool is_marker(const char *e) { return std::strcmp(e, "--") == 0; }

// Stop mode ends the scan at the first operand.  Only asked for when an
// operand matters, since it reads the environment.
COLD bool stop_mode(const char *optstring)
{
    return optstring[0] == '+' || (optstring[0] != '-' && std::getenv("POSIXLY_CORRECT") != nullptr);
}

// One call on the state st.  A new scan starts on another vector or
// another count, and only then; the option string plays no part.
// optreset asks for one as well, and any call that sees it clears it.
// Inline, so that each public function works on its state in place.
inline int call(optscan_state &st, int argc, char *const argv[], const char *optstring, const long_names &ln,
                int *longindex)
{
    scan_state &s = st.private_;
    // The vector is the caller's to reorder: permute mode moves its pointers,
    // never the strings, as the standard interface allows.
    char **v = const_cast<char **>(argv);
    if (st.optreset != 0 || v != s.prev_argv || argc != s.prev_argc) {
        st.optreset = 0;
        reset(s, v, argc);
    }
    // With no element, not even argv[0] is there to read.
    if (argc <= 0) {
        st.optarg = nullptr;
        st.optind = 0;
        return -1;
    }
    char *a;
    int o = st.optopt;
    const ::option *entry = nullptr;
    const int result = pass(s, argc, v, optstring, ln, a, o, entry, st.opterr);
    st.optarg = a;
    st.optopt = o;
    st.optind = result == -1 ? argc - s.nonopt : s.argv_index;
    if (entry != nullptr && longindex != nullptr)
        *longindex = static_cast<int>(entry - ln.table);
    return result;
}

void reset(scan_state &s, char **argv, int argc)
{
    s.prev_argv = argv;
    s.prev_argc = argc;
    s.argv_index = 1;
    s.argv_index2 = 1;
    s.opt_offset = 1;
    s.dashdash = 0;
    s.dashdash2 = 0;
    s.nonopt = 0;
}

// One call from the start of a pass to its result.  The look-ahead, the
// rotation, the environment and the long names are kept out of line: most
// calls return a letter, and they should not pay in registers for the rest.
inline int pass(scan_state &s, int argc, char **argv, const char *optstring, const long_names &ln, char *&arg,
                int &opt, const ::option *&entry, int err)
{
    const char *e;
    for (;;) {
        arg = nullptr;
        e = argv[s.argv_index];
        if (!s.dashdash && e != nullptr && is_marker(e)) {
            s.dashdash = 1;
            increment_index(s, argv);
            e = argv[s.argv_index];
        }
        if (e == nullptr)
            return -1;
        if (!(s.dashdash || e[0] != '-' || e[1] == '\0'))
            break; // an option element
        if (optstring[0] == '-') {
            arg = argv[s.argv_index];
            increment_index(s, argv);
            return 1;
        }
        if (stop_mode(optstring)) {
            s.nonopt = argc - s.argv_index;
            return -1;
        }
        if (permute_argv_once(s, argc, argv) != 0)
            return -1;
    }

    // An element is read as a long name only from its start: one already
    // begun as letters goes on as letters, whichever function is called.
    if (ln.f != form::letters && s.opt_offset == 1) {
        const int dashes = e[1] == '-' ? 2 : 1; // "--" alone was the marker
        if (dashes == 2 || ln.f == form::long_only) {
            const std::size_t len = name_length(e + dashes);
            const found m = match(ln.table, e + dashes, len);
            if (dashes == 2 || single_dash_is_long(m, optstring, static_cast<unsigned char>(e[1])))
                return long_option(s, argc, argv, optstring, ln, dashes, len, m, arg, opt, entry, err);
        }
    }

    const unsigned char letter = static_cast<unsigned char>(e[s.opt_offset++]);
    const char *place = lookup(optstring, letter); // the letter in the option string
    if (place == nullptr) {
        if (err)
            std::fprintf(stderr, "%s: invalid option -- %c\n", argv[0], letter);
        opt = letter;
        increment_index(s, argv);
        return '?';
    }
    if (place[1] != ':') {
        if (e[s.opt_offset] == '\0')
            increment_index(s, argv);
        return letter;
    }
    const bool required = place[2] != ':';
    if (e[s.opt_offset] != '\0')
        arg = argv[s.argv_index] + s.opt_offset;
    else if (required)
        arg = look_ahead(s, argc, argv, optstring);
    increment_index(s, argv);
    if (arg == nullptr && required) {
        opt = letter;
        if (err)
            std::fprintf(stderr, "%s: option requires an argument -- %c\n", argv[0], opt);
        return '?';
    }
    return letter;
}

// The element at the scan position as one long option, m its match: the
// whole element is used up, whatever the outcome.  The argument follows
// the letters' rules: attached after '=', else for a required one the
// look-ahead; an optional one is only ever attached.  *flag is written
// only when the call succeeds.
int long_option(scan_state &s, int argc, char **argv, const char *optstring, const long_names &ln, int dashes,
                std::size_t len, const found &m, char *&arg, int &opt, const ::option *&entry, int err)
{
    char *written = argv[s.argv_index]; // with its dashes
    char *const rest = written + dashes + len; // '=' or the end
    if (m.index < 0) {
        if (err)
            report_long(m.ambiguous ? "ambiguous" : "unknown", argv[0], written, dashes + len, ln.table, m);
        opt = 0;
        increment_index(s, argv);
        return '?';
    }
    const ::option &o = ln.table[m.index];
    entry = &o;
    const bool required = o.has_arg == required_argument;
    const bool takes_one = required || o.has_arg == optional_argument; // any other value: none
    const char *full_dashes = dashes == 2 ? "--" : "-";
    if (*rest == '=') {
        if (!takes_one) {
            if (err)
                std::fprintf(stderr, "%s: option '%s%s' takes no argument\n", argv[0], full_dashes, o.name);
            opt = o.val;
            increment_index(s, argv);
            return '?';
        }
        arg = rest + 1;
    } else if (required) {
        arg = look_ahead(s, argc, argv, optstring);
    }
    increment_index(s, argv);
    if (arg == nullptr && required) {
        if (err)
            std::fprintf(stderr, "%s: option '%s%s' requires an argument\n", argv[0], full_dashes, o.name);
        opt = o.val;
        return '?';
    }
    if (o.flag == nullptr)
        return o.val;
    *o.flag = o.val;
    return 0;
}

// A long name as written ends at the first '=' or at the element's end.
std::size_t name_length(const char *name)
{
    std::size_t n = 0;
    while (name[n] != '\0' && name[n] != '=')
        ++n;
    return n;
}

bool same_argument(int a, int b)
{
    auto kind = [](int has_arg) { return has_arg == required_argument || has_arg == optional_argument ? has_arg : 0; };
    return kind(a) == kind(b);
}

// An exact name wins, the first in table order.  Otherwise the one entry
// whose name begins with the written one; several that would all give the
// same result (has_arg, flag and val) count as the first of them.  An
// empty name matches nothing.
found match(const ::option *table, const char *name, std::size_t len)
{
    int first = -1;
    bool ambiguous = false;
    if (table == nullptr || len == 0)
        return {-1, false};
    const char head = name[0];
    for (int i = 0; table[i].name != nullptr; ++i) {
        const char *n = table[i].name;
        if (n[0] != head)
            continue; // most entries end here, at one byte
        // name holds no NUL before len, so n's own NUL stops this too.
        std::size_t k = 1;
        while (k < len && n[k] == name[k])
            ++k;
        if (k < len)
            continue;
        if (n[len] == '\0')
            return {i, false};
        if (first < 0) {
            first = i;
        } else if (!ambiguous) {
            const ::option &a = table[first], &b = table[i];
            ambiguous = !same_argument(a.has_arg, b.has_arg) || a.flag != b.flag || a.val != b.val;
        }
    }
    if (ambiguous)
        return {-1, true};
    return {first, false};
}

// getopt_long_only reads "-name" as a long option when an entry matches;
// otherwise as letters, if its first letter is one of the option string;
// failing both, as a long option all the same, so that the error names
// what was written.
bool single_dash_is_long(const found &m, const char *optstring, unsigned char first)
{
    return m.index >= 0 || lookup(optstring, first) == nullptr;
}

// The line for an unknown or an ambiguous name, written as it was given up
// to '=', dashes and all.  An ambiguous one lists every entry it begins,
// in table order; an unknown one may get a suggestion.
COLD void report_long(const char *what, const char *prog, const char *written, std::size_t len,
                      const ::option *table, const found &m)
{
    const int dashes = written[1] == '-' ? 2 : 1;
    const char *name = written + dashes;
    const std::size_t name_len = len - static_cast<std::size_t>(dashes);
    const char *full_dashes = dashes == 2 ? "--" : "-";
    std::fprintf(stderr, "%s: %s option '%.*s'", prog, what, static_cast<int>(len), written);
    if (m.ambiguous) {
        const char *sep = " (";
        for (const ::option *o = table; o->name != nullptr; ++o)
            if (std::strncmp(o->name, name, name_len) == 0) {
                std::fprintf(stderr, "%s%s%s", sep, full_dashes, o->name);
                sep = ", ";
            }
        std::fputs(")\n", stderr);
    } else if (const char *close_name = suggestion(table, name, name_len)) {
        std::fprintf(stderr, "; did you mean '%s%s'?\n", full_dashes, close_name);
    } else {
        std::fputs("\n", stderr);
    }
}

// Names longer than this are never compared, so that the distance needs no
// more than three rows on the stack.
constexpr std::size_t max_compared = 64;

// The one table name within two edits of the written name and nearer than
// the written name is long; null when there is none, or several (one name
// listed twice counts once).
const char *suggestion(const ::option *table, const char *name, std::size_t len)
{
    if (table == nullptr || len > max_compared)
        return nullptr;
    const char *close_name = nullptr;
    for (const ::option *o = table; o->name != nullptr; ++o) {
        std::size_t m = 0; // never reads past max_compared + 1 bytes of a long name
        while (m <= max_compared && o->name[m] != '\0')
            ++m;
        if (m > max_compared)
            continue;
        const int d = distance(name, len, o->name, m);
        if (d > 2 || static_cast<std::size_t>(d) >= len)
            continue;
        if (close_name != nullptr && std::strcmp(close_name, o->name) != 0)
            return nullptr;
        close_name = o->name;
    }
    return close_name;
}

// The edit distance of a and b, counting insertions, deletions,
// substitutions and swaps of adjacent bytes, when it is at most 2; 3
// stands for anything farther.  Both lengths are at most max_compared.
int distance(const char *a, std::size_t n, const char *b, std::size_t m)
{
    if (n > m + 2 || m > n + 2)
        return 3;
    unsigned char rows[3][max_compared + 1]; // rows i - 2, i - 1 and i, cyclically
    for (std::size_t j = 0; j <= m; ++j)
        rows[0][j] = static_cast<unsigned char>(std::min<std::size_t>(j, 3));
    for (std::size_t i = 1; i <= n; ++i) {
        unsigned char *cur = rows[i % 3], *up = rows[(i - 1) % 3], *up2 = rows[(i + 1) % 3];
        cur[0] = static_cast<unsigned char>(std::min<std::size_t>(i, 3));
        for (std::size_t j = 1; j <= m; ++j) {
            int d = std::min({up[j] + 1, cur[j - 1] + 1, up[j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d = std::min(d, up2[j - 2] + 1);
            cur[j] = static_cast<unsigned char>(std::min(d, 3));
        }
    }
    return rows[n % 3][m];
}

// The first letter of the option string that is this byte, or null.  A
// leading '-' selects in-order mode and is no letter; a leading '+' is one.
// The letter is never NUL, so the terminating NUL is never found.
const char *lookup(const char *optstring, unsigned char letter)
{
    for (const char *p = optstring[0] == '-' ? optstring + 1 : optstring; *p != '\0'; ++p)
        if (static_cast<unsigned char>(*p) == letter)
            return p;
    return nullptr;
}

// Finds a separated argument for a letter that ends its element: the first
// later element that does not begin with '-', behind every argument taken so
// far.  Stop mode must not reach past an operand, so there it gives up at
// one that begins with '-' and stays on it for the rest of the scan.
NOINLINE char *look_ahead(scan_state &s, int argc, char **argv, const char *optstring)
{
    if (s.argv_index2 < s.argv_index)
        s.argv_index2 = s.argv_index;
    const char *e = argv[s.argv_index2];
    bool stuck = e == nullptr || (s.argv_index2 > s.argv_index && e[0] == '-');
    int stop = -1; // stop mode, decided at the first operand that needs it
    while (!stuck) {
        e = argv[++s.argv_index2];
        if (e == nullptr || e[0] != '-')
            break;
        bool marker = !s.dashdash && !s.dashdash2 && is_marker(e);
        bool operand = !marker && (e[1] == '\0' || s.dashdash || s.dashdash2);
        if (marker)
            s.dashdash2 = 1;
        if (operand) {
            if (stop < 0)
                stop = stop_mode(optstring);
            stuck = stop;
        }
    }
    // A set-aside operand is never an argument.
    if (e == nullptr || e[0] == '-' || s.argv_index2 >= argc - s.nonopt)
        return nullptr;
    return argv[s.argv_index2];
}

// The arguments a look-ahead took stand between the scan position and
// argv_index2 and are the only elements there that do not begin with '-':
// pass over them, but stop at any element beginning with '-' so that it is
// scanned.
void increment_index(scan_state &s, char *const *argv)
{
    if (s.argv_index < s.argv_index2) {
        do
            ++s.argv_index;
        while (s.argv_index <= s.argv_index2 && argv[s.argv_index] != nullptr && argv[s.argv_index][0] != '-');
    } else {
        ++s.argv_index;
    }
    s.opt_offset = 1;
}

// Sets aside the run of operands that starts at the scan position: they
// join the set-aside operands at the end of the vector, in their order.  The
// vector then stands exactly as if each had been set aside on its own, one
// rotation each, but the tail moves once.  Returns 1 when the scan position
// has reached the set-aside operands, so that nothing is left to scan.
NOINLINE int permute_argv_once(scan_state &s, int argc, char **argv)
{
    const int first = s.argv_index;
    const int limit = argc - s.nonopt;
    if (first >= limit)
        return 1;
    // The run ends at an option element, at the marker, at the set-aside
    // operands, and at an argument a look-ahead took: that one is passed
    // over, never set aside.
    int end = first + 1;
    bool taken = false;
    for (; end < limit; ++end) {
        const char *e = argv[end];
        if (end - 1 < s.argv_index2 && e[0] != '-') {
            taken = true;
            break;
        }
        if (!s.dashdash && e[0] == '-' && e[1] != '\0')
            break; // an option element, or the marker
    }
    const int run = end - first;
    // A run of one, the usual case when operands and options alternate, is a
    // single overlapping move of the tail.
    if (run == 1) {
        char *kept = argv[first];
        std::memmove(&argv[first], &argv[first + 1], static_cast<std::size_t>(argc - first - 1) * sizeof *argv);
        argv[argc - 1] = kept;
    } else {
        std::rotate(argv + first, argv + end, argv + argc);
    }
    s.nonopt += run;
    // argv_index2 stays on its element as the stretch in front of it moves.
    if (s.argv_index2 < argc && first < s.argv_index2)
        s.argv_index2 -= std::min(run, s.argv_index2 - first);
    if (taken)
        increment_index(s, argv);
    return 0;
}

} // namespace

extern "C" void optscan_init(optscan_state *st) noexcept
{
    const optscan_state start = OPTSCAN_STATE_INIT;
    *st = start;
}

extern "C" int optscan_getopt(optscan_state *st, int argc, char *const argv[], const char *optstring) noexcept
{
    return call(*st, argc, argv, optstring, {nullptr, form::letters}, nullptr);
}

extern "C" int optscan_getopt_long(optscan_state *st, int argc, char *const argv[], const char *optstring,
                                   const struct option *longopts, int *longindex) noexcept
{
    return call(*st, argc, argv, optstring, {longopts, form::long_names}, longindex);
}

extern "C" int optscan_getopt_long_only(optscan_state *st, int argc, char *const argv[], const char *optstring,
                                        const struct option *longopts, int *longindex) noexcept
{
    return call(*st, argc, argv, optstring, {longopts, form::long_only}, longindex);
}

// The entry point that the scanner objects of the 1.0 header call from
// their inline code: programs built against it keep running on this
// library, on the one implementation.  Its scan state has the fields of
// the private part of optscan_state, in the same order.
namespace optscan::detail {

struct scan_state {
    char **prev_argv;
    int prev_argc, argv_index, argv_index2, opt_offset, dashdash, dashdash2, nonopt;
};
OPTSCAN_API int scan(scan_state &s, int argc, char **argv, const char *optstring, char *&arg, int &ind, int &opt,
                     int err) noexcept;

int scan(scan_state &s, int argc, char **argv, const char *optstring, char *&arg, int &ind, int &opt, int err) noexcept
{
    optscan_state st = OPTSCAN_STATE_INIT;
    static_assert(sizeof s == sizeof st.private_, "the 1.0 scan state and the private part must agree");
    std::memcpy(&st.private_, &s, sizeof s);
    st.opterr = err;
    st.optopt = opt;
    const int result = optscan_getopt(&st, argc, argv, optstring);
    std::memcpy(&s, &st.private_, sizeof s);
    arg = st.optarg;
    ind = st.optind;
    opt = st.optopt;
    return result;
}

} // namespace optscan::detail

// The header's version, as the library was built with it.
#define OPTSCAN_STRING_(x) #x
#define OPTSCAN_STRING(x) OPTSCAN_STRING_(x)
extern "C" const char *optscan_version(void) noexcept
{
    return OPTSCAN_STRING(OPTSCAN_VERSION_MAJOR) "." OPTSCAN_STRING(OPTSCAN_VERSION_MINOR) "." OPTSCAN_STRING(
        OPTSCAN_VERSION_PATCH);
}
