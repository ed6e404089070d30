/* SPDX-License-Identifier: MIT */
// Invariants of one whole scan by getopt, getopt_long or getopt_long_only,
// judged only from what a caller can see: the results, optarg, optind,
// optopt, *longindex, the flags, standard error and the vector.
// The randomized test and the fuzz target both judge scans with it.
//
//     scan_check::vector_chain chain;
//     scan_check::scan_case c{"o:a", {"p", "-o", "-", "-a", "x"}, 5, 1, scan_check::posix::absent,
//                             scan_check::form::long_names, {{"out", required_argument, -1, 'o'}}};
//     std::string fault = chain.scan(c);          // "" when every invariant holds
//     if (!fault.empty()) puts(scan_check::row(c).c_str());
//
// Every element is its own exact-size heap block and the vector an array of
// exactly count + 1 slots, so a sanitizer catches any read past an element's
// NUL or past the terminating null.  With a count of 0 or less the vector is
// one null slot, poisoned under AddressSanitizer: nothing may be read.
//
// Accounting for every element exactly once.  The scanner never says which
// element a letter came from, so the checker derives it from the final
// vector V, the final optind K (the one of the -1 call), and pointer
// identity: blocks are distinct, so a pointer names its element wherever
// permute mode has moved it.
//   taken       an element optarg pointed at as a whole (its first byte)
//               after a letter; in in-order mode result 1 is no letter.
//   V[1..K)     walked in order, with a flag for the "--" marker:
//                 taken                  an option argument; taken once,
//                                        not beginning with '-';
//                 first "--"             the marker;
//                 '-' + something,       an option element; its letters,
//                 before the marker      read by the option string, fix the
//                                        calls it must give (its script);
//                 anything else          in in-order mode an operand handed
//                                        back as result 1, else a fault.
//   V[K..argc)  the operands: never taken; in in-order mode there are none.
// The calls up to the first -1 must be exactly the walk's scripts and
// hand-backs, in walk order: a lost element leaves a script or hand-back
// without its call, a doubled one leaves a call over, and one taken as
// an argument and also scanned or handed back breaks the walk.
//
// A script, letter by letter (lookup: first occurrence of the byte in the
// option string, a leading '-' skipped):
//   unknown letter      63, optopt the letter, "E: invalid option -- L\n";
//                       the rest of the element is dropped; getopt_long
//                       puts "; did you mean '--N'?" before the newline
//                       when the element after its dash, up to the first
//                       '=', is N, the name of an entry (never empty)
//   no argument         the letter; the next letter of the element follows
//   optional argument   the letter, optarg the rest of the element or null
//   required argument   the letter with optarg the rest of the element; or,
//                       when nothing is attached, with optarg at a whole
//                       element that stands behind the option element and in
//                       front of K, with only elements beginning with '-' or
//                       taken by earlier calls between; or 63, optopt the
//                       letter, "E: option requires an argument -- L\n"
// (E element 0, L the letter; a line only when opterr is nonzero, and no
// other call writes anything).  optind is the option element's index while
// its script goes on, and greater after its last letter or a hand-back.
//
// Long options (a case that calls getopt_long or getopt_long_only with a
// table, or a null one).  An option element that begins with "--", and
// with getopt_long_only one with a single '-', is one call, NAME the text
// behind its dashes up to the first '=', W the element up to that '=', D
// its dashes, matched as: an exact name (the first), else the one entry
// whose name begins with NAME, several that agree in has_arg (anything
// but 1 and 2 counting as 0), flag and val counting as the first; an empty
// NAME matches nothing.  A single-dash element that matches nothing, or
// is ambiguous, while its first letter is in the option string, is read
// as letters instead, by the script above.  The call:
//   no entry            63, optopt 0; "E: ambiguous option 'W' (DN1, DN2)\n"
//                       with every entry NAME begins, in table order, or
//                       "E: unknown option 'W'\n", with "; did you mean
//                       'DN'?" before the newline when N is the one name
//                       (a name listed twice counting once) 1 or 2 edits
//                       from NAME (swaps of neighbours included) and
//                       fewer than NAME has bytes, neither over 64 bytes
//   '=' and no argument 63, optopt val, "E: option 'DN' takes no argument\n"
//   '=' otherwise       the result, optarg behind the '='
//   required            the result with optarg at a whole element, by the
//                       rule for a letter's; or 63, optopt val,
//                       "E: option 'DN' requires an argument\n"
//   optional, none      the result, optarg null
// (N the entry's name; the result is val, or 0 after *flag = val when
// flag is set; *longindex is the entry whenever one matched, errors
// included, and untouched otherwise; a flag is written only by a call that
// succeeds).  optind is greater than the element's index after its call.
//
// Exact names (a case with OPTSCAN_EXACT_NAMES, set by optscan_setflags on
// the standard names or the state before the scan): only an exact name
// matches, so nothing is ambiguous, and a single-dash element that is no
// whole name is read as letters by the same rule.  An unknown name's
// suggestion is then the one name (a name listed twice counting once)
// that NAME begins, when exactly one does and NAME is not empty, else the
// one by edits.  The flags are the case's from the first call to the last,
// and a scan through a state runs with the standard names' flags the
// opposite of its own, which must not count.
//
// Passing unknown options on (OPTSCAN_PASS_UNKNOWN, for every form): an
// option element that the call meeting it at its start would answer with
// an unknown option is passed on, read by that call's option string and
// table: a long one (two dashes, or one with getopt_long_only when it
// would be long) whose name matches no entry and is not ambiguous, or a
// letter element with an unknown letter among those up to the first that
// takes an argument.  It is an operand of the mode: in in-order mode a
// hand-back in the walk, otherwise never in V[1..K): in stop mode it may
// stand at K, in permute mode anywhere behind K.  The call that meets an
// element set aside in permute mode is the first call of the next element
// in front of K behind it in the given order (or the -1 call): counted as
// the calls the walk asks for up to there.  Meeting one needs the mode, and
// so does a look-ahead that passes one (before any marker or "-"); in stop
// mode a look-ahead that takes an argument behind one leaves that argument
// behind K, which the walk rejects.  Stop mode reads an element as ever
// when an argument an earlier call took stands behind it (the option
// string or the flags changed since that look-ahead passed it).
//
// Besides: results are -1, 1 (in-order only), 63 or a letter of the option
// string; optind is within 0..argc and written by every call (-1 and 1 are
// written into it in turn before each call, which must neither restart nor
// steer the scan); optarg is null or points into an element (a foreign
// pointer is written into it before each call); element 0 and the
// terminating null never move and no string changes; in-order and stop mode
// leave the vector as it was; permute mode ends with a stable partition of
// the elements into V[1..K) and the operands, and an operand that looks like
// an option only behind the marker; stop mode stops only at a non-option
// element; two more calls after -1 return -1 with the same optind and change
// nothing.
//
// The mode.  A case may change the option string's first character and
// POSIXLY_CORRECT between calls (changes; the calls after -1 count too).
// Each call's letters are those of its own option string.  The mode of
// the whole scan (in-order for a leading '-', stop for '+' or
// POSIXLY_CORRECT present, else permute) is that of the call that first
// needs one: the call that meets a non-option element at the scan
// position, or whose look-ahead passes "-" or an element behind a "--"
// it passed.  Nothing has moved before that call, so the given order shows
// which call it is; a scan that needs none ends alike in every mode.
//
// The option string must not hold byte 1, nor an entry's val be 1 or -1:
// an accepted letter 1 could not be told from in-order mode's result 1,
// nor a val of -1 from the end.  Standard error goes to a file for the
// scan, and each call is judged by what the file gained during it.  A case
// with POSIXLY_CORRECT empty runs only where the environment can hold an
// empty value (runs_here).
//
// Through a state (through_state): the same scan by optscan_getopt,
// optscan_getopt_long or optscan_getopt_long_only, judged by the same
// rules on the state's optarg, optind, opterr and optopt; besides, no call
// may change the public variables, optreset included.

#ifndef OPTSCAN_SCAN_CHECK_H
#define OPTSCAN_SCAN_CHECK_H

#include <optscan/getopt.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib> // getenv: POSIXLY_CORRECT
#include <cstring>
#include <functional> // std::less: an order on pointers into distinct blocks
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCAN_CHECK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SCAN_CHECK_ASAN 1
#endif
#ifdef SCAN_CHECK_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include "platform.h"

namespace scan_check {

enum class posix { absent, empty, set }; // POSIXLY_CORRECT: unset, "", "1"

enum class form { letters, long_names, long_only }; // getopt, getopt_long, getopt_long_only

/// One entry of a long-option table.
struct long_entry {
    std::string name; // no NUL inside
    int has_arg;      // any value; other than 1 and 2 means none
    int flag;         // -1: null; 0 or 1: one of the checker's two flags
    int val;          // never -1 or 1: the end and in-order mode's 1
};

/// From call `call` of a scan on (counting from 0, the calls after -1
/// included): the option string with its first character '-' or '+'
/// replaced by `lead`, and POSIXLY_CORRECT as `env`.
struct mode_change {
    int call;
    int lead; // '-', '+', 0 for neither, -1 for the case's own
    posix env;
};

struct scan_case {
    std::string optstring;             // no byte 1
    std::vector<std::string> elements; // element 0 first; no NUL inside
    int count;                         // elements.size(), or <= 0 for a vector of the null alone
    int opterr;
    posix env;
    form calls = form::letters;
    std::vector<long_entry> table{}; // the long options, unless calls is letters
    bool null_table = false;       // pass a null table (table then empty)
    bool through_state = false;    // the optscan_ functions on a state, not the standard ones
    std::vector<mode_change> changes{}; // in the order of their calls
    int flags = 0;                 // OPTSCAN_EXACT_NAMES, OPTSCAN_PASS_UNKNOWN, both or neither, for the scan
};

/// The option string and POSIXLY_CORRECT of call n of the scan.
inline std::string optstring_at(const scan_case &c, std::size_t n)
{
    const mode_change *last = nullptr;
    for (const mode_change &m : c.changes)
        if (m.call >= 0 && static_cast<std::size_t>(m.call) <= n)
            last = &m;
    if (last == nullptr || last->lead < 0)
        return c.optstring;
    const std::string core = !c.optstring.empty() && (c.optstring[0] == '-' || c.optstring[0] == '+')
                                 ? c.optstring.substr(1)
                                 : c.optstring;
    return last->lead == 0 ? core : std::string(1, static_cast<char>(last->lead)) + core;
}
inline posix env_at(const scan_case &c, std::size_t n)
{
    posix e = c.env;
    for (const mode_change &m : c.changes)
        if (m.call >= 0 && static_cast<std::size_t>(m.call) <= n)
            e = m.env;
    return e;
}

/// Whether the case can run on this platform: an empty POSIXLY_CORRECT
/// needs an environment that can hold an empty value.
inline bool runs_here(const scan_case &c)
{
    bool empty = c.env == posix::empty;
    for (const mode_change &m : c.changes)
        empty = empty || m.env == posix::empty;
    return !empty || platform::env_holds_empty;
}

namespace detail {

// A byte string as a C string literal; octal escapes are always three
// digits, so no following character can extend them.
inline std::string quote(const std::string &s)
{
    std::string out = "\"";
    for (unsigned char ch : s) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch >= 32 && ch < 127 && ch != '?') { // '?' would risk a trigraph
            out += static_cast<char>(ch);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\%03o", ch);
            out += esc;
        }
    }
    return out + '"';
}

inline std::string quote(const char *s) { return s == nullptr ? "null" : quote(std::string(s)); }

// POSIXLY_CORRECT for one scan; the caller's value comes back afterwards.
class env_guard {
public:
    explicit env_guard(posix p)
    {
        const char *v = std::getenv("POSIXLY_CORRECT");
        had_ = v != nullptr;
        if (had_)
            saved_ = v;
        if (p == posix::absent)
            platform::unset_env("POSIXLY_CORRECT");
        else
            platform::set_env("POSIXLY_CORRECT", p == posix::empty ? "" : "1");
    }
    ~env_guard()
    {
        if (had_)
            platform::set_env("POSIXLY_CORRECT", saved_.c_str());
        else
            platform::unset_env("POSIXLY_CORRECT");
    }
    env_guard(const env_guard &) = delete;
    env_guard &operator=(const env_guard &) = delete;

private:
    bool had_;
    std::string saved_;
};

constexpr int untouched = -12345; // in *longindex and the flags before each call

struct call {
    int result;
    char *arg;
    int ind;
    int opt;
    std::string err;
    int index = untouched; // *longindex after the call
    int flags[2] = {untouched, untouched};
    bool variables_moved = false; // a call through a state changed a public variable
};

inline std::string show(const std::vector<call> &calls)
{
    std::string out;
    for (const call &k : calls) {
        if (!out.empty())
            out += ' ';
        if (k.result > 32 && k.result < 127 && k.result != '?')
            out += std::string("'") + static_cast<char>(k.result) + "'";
        else
            out += std::to_string(k.result);
        if (k.result == '?')
            out += "(optopt " + std::to_string(k.opt) + ")";
        if (k.index != untouched)
            out += "#" + std::to_string(k.index);
        for (int f = 0; f < 2; ++f)
            if (k.flags[f] != untouched)
                out += "(flag" + std::to_string(f) + "=" + std::to_string(k.flags[f]) + ")";
        if (k.arg != nullptr)
            out += "=" + quote(k.arg);
        out += "@" + std::to_string(k.ind);
        if (!k.err.empty())
            out += "+err";
    }
    return out;
}

inline std::string show(char *const *v, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += (i ? " " : "") + quote(v[i]);
    return out;
}

// The option-string entry of a letter, or null; a leading '-' is no letter.
inline const char *lookup(const std::string &optstring, unsigned char letter)
{
    const char *s = optstring.c_str();
    return std::strchr(s[0] == '-' ? s + 1 : s, letter);
}

enum class kind { unknown, none, optional, required, handback, long_done, long_required, long_error, passed };

// One call the walk of the final vector asks for.
struct expect {
    kind k;
    unsigned char letter;
    int pos;              // index in the final vector of the element it comes from
    const char *attached; // the rest of the element behind the letter (or behind '='), or null
    bool last;            // the element's last call
    // A long option:
    int entry = -1;    // the entry matched, or -1
    int opt = 0;       // optopt of a long_error
    std::string line{}; // the diagnostic of a long_error, or of a missing argument; an unknown letter's suggestion
};

// 0 none, 1 required, 2 optional.
inline int arg_kind(int has_arg) { return has_arg == 1 || has_arg == 2 ? has_arg : 0; }

// The long name written in an element, behind its dashes, as the table
// sees it: the entry, or -1 with every entry it begins when there are
// several that differ (ambiguous), or none.
struct name_match {
    int entry = -1;
    std::vector<int> ambiguous;
};

inline name_match match_name(const std::vector<long_entry> &t, const std::string &name, bool exact)
{
    name_match m;
    if (name.empty())
        return m;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].name == name) {
            m.entry = static_cast<int>(i);
            return m;
        }
    if (exact)
        return m;
    std::vector<int> begun;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].name.compare(0, name.size(), name) == 0)
            begun.push_back(static_cast<int>(i));
    if (begun.empty())
        return m;
    const long_entry &a = t[begun[0]];
    for (int i : begun) {
        const long_entry &b = t[i];
        if (arg_kind(a.has_arg) != arg_kind(b.has_arg) || a.flag != b.flag || a.val != b.val) {
            m.ambiguous = begun;
            return m;
        }
    }
    m.entry = begun[0];
    return m;
}

// The characters of a name as a narrow scan compares them: a valid
// sequence of UTF-8 (no overlong form, no surrogate, nothing past
// 0x10FFFF) is one, any other byte one of its own, apart from every
// character.
inline std::vector<std::uint32_t> name_characters(const std::string &s)
{
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t need = b < 0x80 ? 1 : b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 0;
        std::uint32_t cp = need == 1 ? b : need == 2 ? b & 0x1Fu : need == 3 ? b & 0x0Fu : b & 0x07u;
        bool whole = need != 0 && i + need <= s.size();
        for (std::size_t k = 1; whole && k < need; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            whole = (c & 0xC0) == 0x80;
            cp = cp << 6 | (c & 0x3Fu);
        }
        whole = whole && !(need == 3 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) &&
                !(need == 4 && (cp < 0x10000 || cp > 0x10FFFF));
        out.push_back(whole ? cp : 0x110000u + b);
        i += whole ? need : 1;
    }
    return out;
}

// Edit distance with adjacent swaps (optimal string alignment), unbounded.
inline std::size_t edit_distance(const std::vector<std::uint32_t> &a, const std::vector<std::uint32_t> &b)
{
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The one name (one listed twice counts once) within 1 or 2 edits and
// nearer than the written name is long, both counted in characters; ""
// when there is none or several.  Names over 64 characters are not
// compared.
inline std::string suggestion(const std::vector<long_entry> &t, const std::string &name)
{
    std::string close_name;
    const std::vector<std::uint32_t> written = name_characters(name);
    if (written.size() > 64)
        return close_name;
    for (const long_entry &e : t) {
        const std::vector<std::uint32_t> listed = name_characters(e.name);
        if (listed.size() > 64)
            continue;
        const std::size_t d = edit_distance(written, listed);
        if (d < 1 || d > 2 || d >= written.size() || e.name == close_name)
            continue;
        if (!close_name.empty())
            return "";
        close_name = e.name;
    }
    return close_name;
}

// With exact names: the one name that the written one begins (one listed
// twice counts once); "" when none or several do, or the name is empty.
inline std::string completion(const std::vector<long_entry> &t, const std::string &name)
{
    std::string only;
    if (name.empty())
        return only;
    for (const long_entry &e : t) {
        if (e.name.compare(0, name.size(), name) != 0 || e.name == only)
            continue;
        if (!only.empty())
            return "";
        only = e.name;
    }
    return only;
}

// The one call a long option element asks for.  dashes is 1 or 2, eq the
// place of the first '=' behind them (or npos), nm the match of name.
inline expect long_expect(const scan_case &c, const std::string &e0, const std::string &s, char *element, int pos,
                          std::size_t dashes, std::size_t eq, const std::string &name, const name_match &nm)
{
    expect x{kind::long_error, 0, pos, nullptr, true};
    const std::string written = s.substr(0, eq), dash(dashes, '-');
    if (nm.entry < 0) {
        x.opt = 0;
        if (!nm.ambiguous.empty()) {
            x.line = e0 + ": ambiguous option '" + written + "' (";
            for (std::size_t i = 0; i < nm.ambiguous.size(); ++i)
                x.line += (i ? ", " : "") + dash + c.table[nm.ambiguous[i]].name;
            x.line += ")\n";
        } else {
            std::string close_name = c.flags & OPTSCAN_EXACT_NAMES ? completion(c.table, name) : "";
            if (close_name.empty())
                close_name = suggestion(c.table, name);
            x.line = e0 + ": unknown option '" + written + "'" +
                     (close_name.empty() ? "" : "; did you mean '" + dash + close_name + "'?") + "\n";
        }
        return x;
    }
    const long_entry &e = c.table[nm.entry];
    x.entry = nm.entry;
    if (eq != std::string::npos && arg_kind(e.has_arg) == 0) {
        x.opt = e.val;
        x.line = e0 + ": option '" + dash + e.name + "' takes no argument\n";
        return x;
    }
    if (eq != std::string::npos) {
        x.k = kind::long_done;
        x.attached = element + eq + 1;
    } else if (arg_kind(e.has_arg) == 1) {
        x.k = kind::long_required;
        x.line = e0 + ": option '" + dash + e.name + "' requires an argument\n";
    } else {
        x.k = kind::long_done;
    }
    return x;
}


enum class mode { in_order, stop, permute };

// The mode a call with this option string and POSIXLY_CORRECT would choose.
inline mode mode_of(const std::string &optstring, posix env)
{
    return !optstring.empty() && optstring[0] == '-'                               ? mode::in_order
           : (!optstring.empty() && optstring[0] == '+') || env != posix::absent ? mode::stop
                                                                                 : mode::permute;
}

} // namespace detail

/// The case as a row for a table test.
inline std::string row(const scan_case &c)
{
    std::string out = "{" + detail::quote(c.optstring) + ", {";
    for (std::size_t i = 0; i < c.elements.size(); ++i)
        out += (i ? ", " : "") + detail::quote(c.elements[i]);
    out += "}}, // ";
    if (c.count <= 0)
        out += "count " + std::to_string(c.count) + ", ";
    out += "opterr " + std::to_string(c.opterr) + ", POSIXLY_CORRECT ";
    out += c.env == posix::absent ? "absent" : c.env == posix::empty ? "\"\"" : "\"1\"";
    if (c.through_state)
        out += ", through a state";
    if (c.flags != 0)
        out += ", flags " + std::to_string(c.flags);
    for (const mode_change &m : c.changes)
        out += ", from call " + std::to_string(m.call + 1) + " " +
               (m.lead < 0 ? std::string("its own option string")
                           : detail::quote(optstring_at(c, static_cast<std::size_t>(std::max(m.call, 0))))) +
               " and POSIXLY_CORRECT " +
               (m.env == posix::absent ? "absent" : m.env == posix::empty ? "\"\"" : "\"1\"");
    if (c.calls == form::letters)
        return out;
    out += c.calls == form::long_names ? ", getopt_long, table " : ", getopt_long_only, table ";
    if (c.null_table)
        return out + "null";
    out += "{";
    for (const long_entry &e : c.table)
        out += "{" + detail::quote(e.name) + ", " + std::to_string(e.has_arg) + ", " +
               (e.flag < 0 ? std::string("null") : "&flag" + std::to_string(e.flag)) + ", " + std::to_string(e.val) +
               "}, ";
    return out + "{null}}";
}

/// The vector of a case: count + 1 slots, each element a block of its own.
class heap_vector {
public:
    explicit heap_vector(const scan_case &c)
    {
        std::size_t n = c.count > 0 ? c.elements.size() : 0;
        argv_ = new char *[n + 1];
        for (std::size_t i = 0; i < n; ++i) {
            const std::string &e = c.elements[i];
            char *b = new char[e.size() + 1];
            std::memcpy(b, e.c_str(), e.size() + 1);
            argv_[i] = b;
            blocks_.push_back(b);
        }
        argv_[n] = nullptr;
        // The table too is of exact size, each name a block of its own.
        if (c.calls != form::letters && !c.null_table) {
            table_ = new option[c.table.size() + 1];
            for (std::size_t i = 0; i < c.table.size(); ++i) {
                const long_entry &e = c.table[i];
                char *b = new char[e.name.size() + 1];
                std::memcpy(b, e.name.c_str(), e.name.size() + 1);
                names_.push_back(b);
                table_[i] = option{b, e.has_arg, e.flag < 0 ? nullptr : &flags[e.flag], e.val};
            }
            table_[c.table.size()] = option{nullptr, 0, nullptr, 0};
        }
    }
    ~heap_vector()
    {
        for (char *b : blocks_)
            delete[] b;
        for (char *b : names_)
            delete[] b;
        delete[] argv_;
        delete[] table_;
    }
    heap_vector(const heap_vector &) = delete;
    heap_vector &operator=(const heap_vector &) = delete;

    char **argv() const { return argv_; }
    /// The element pointers in their given order.
    const std::vector<char *> &blocks() const { return blocks_; }
    /// The long-option table, or null.
    const option *table() const { return table_; }
    /// What the entries' flag pointers point at.
    int flags[2] = {0, 0};

private:
    char **argv_;
    std::vector<char *> blocks_;
    option *table_ = nullptr;
    std::vector<char *> names_;
};

/// The scanner under judgement: getopt, getopt_long or getopt_long_only as
/// the case says, unless a test of the checker itself puts a faulty one in
/// its place.
using step_fn = int (*)(int, char *const *, const char *);
using long_step_fn = int (*)(int, char *const *, const char *, const option *, int *);

/// Scans c on v to the end and returns "" or the first invariant broken.
/// A case through a state runs on st, or on a fresh state when st is null.
inline std::string scan(const scan_case &c, heap_vector &v, step_fn step = nullptr, long_step_fn long_step = nullptr,
                        optscan_state *st = nullptr)
{
    using namespace detail;
    const int argc = c.count;
    char **argv = v.argv();
    if (c.optstring.find('\1') != std::string::npos)
        return "the case is not checkable: its option string holds byte 1";
    if (argc > 0 && static_cast<std::size_t>(argc) != c.elements.size())
        return "the case is not checkable: count and elements disagree";
    if (!runs_here(c))
        return "the case cannot run here: this platform's environment cannot hold an empty POSIXLY_CORRECT";
    for (const long_entry &e : c.table)
        if (e.val == -1 || e.val == 1 || e.flag < -1 || e.flag > 1 || e.name.find('\0') != std::string::npos)
            return "the case is not checkable: an entry's val is -1 or 1, or its flag or name is not one it can be";
    if (step == nullptr)
        step = getopt;
    if (long_step == nullptr)
        long_step = c.calls == form::long_only ? getopt_long_only : getopt_long;
    const bool long_form = c.calls != form::letters;
    const option *table = v.table();

    env_guard env(c.env);
    const int saved_opterr = opterr;
    opterr = c.opterr;
    struct restore {
        int v;
        ~restore() { opterr = v; }
    } restore_opterr{saved_opterr};

    optscan_state fresh = OPTSCAN_STATE_INIT;
    optscan_state &state = st != nullptr ? *st : fresh;
    state.opterr = c.opterr;

    // The case's flags where it scans, the opposite for the standard names
    // beside a state; the standard names' own come back afterwards.
    constexpr int all_flags = OPTSCAN_EXACT_NAMES | OPTSCAN_PASS_UNKNOWN;
    if ((c.flags & ~all_flags) != 0)
        return "the case is not checkable: flags other than OPTSCAN_EXACT_NAMES and OPTSCAN_PASS_UNKNOWN";
    optscan_state *const flagged = c.through_state ? &state : nullptr;
    const int names_flags = optscan_setflags(nullptr, c.through_state ? c.flags ^ all_flags : c.flags);
    if (c.through_state)
        optscan_setflags(&state, c.flags);
    struct restore_flags {
        int v;
        ~restore_flags() { optscan_setflags(nullptr, v); }
    } restore_names_flags{names_flags};
    auto flags_kept = [&] {
        const int now = optscan_setflags(flagged, c.flags);
        return now == c.flags ? std::string() : "the flags became " + std::to_string(now) + " during the scan";
    };
    static char foreign[] = "not an element", still[] = "a public variable";
    // Until the scan returns; a call's text is what arrived during it.
    platform::stderr_capture cap;
    int calls_made = 0;
    posix env_now = c.env;
    auto one = [&]() {
        call k{};
        int index = untouched;
        v.flags[0] = v.flags[1] = untouched;
        // This call's option string and environment, when they change within the scan.
        const std::string os_now = optstring_at(c, static_cast<std::size_t>(calls_made));
        const char *os = os_now.c_str();
        const posix env_wanted = env_at(c, static_cast<std::size_t>(calls_made));
        if (env_wanted != env_now) {
            if (env_wanted == posix::absent)
                platform::unset_env("POSIXLY_CORRECT");
            else
                platform::set_env("POSIXLY_CORRECT", env_wanted == posix::empty ? "" : "1");
            env_now = env_wanted;
        }
        if (!c.through_state) {
            optarg = foreign;
            optind = (calls_made++ & 1) ? 1 : -1;
            k.result = long_form ? long_step(argc, argv, os, table, &index) : step(argc, argv, os);
            k.arg = optarg;
            k.ind = optind;
            k.opt = optopt;
        } else {
            state.optarg = foreign;
            state.optind = (calls_made++ & 1) ? 1 : -1;
            optarg = still;
            optind = -77;
            const int opt_was = optopt;
            optreset = 1; // a state's call must not read it
            k.result = !long_form                ? optscan_getopt(&state, argc, argv, os)
                       : c.calls == form::long_only ? optscan_getopt_long_only(&state, argc, argv, os, table, &index)
                                                    : optscan_getopt_long(&state, argc, argv, os, table, &index);
            k.variables_moved = optarg != still || optind != -77 || optopt != opt_was || optreset != 1;
            optreset = 0;
            k.arg = state.optarg;
            k.ind = state.optind;
            k.opt = state.optopt;
        }
        k.err = cap.take();
        k.index = index;
        k.flags[0] = v.flags[0];
        k.flags[1] = v.flags[1];
        return k;
    };

    if (argc <= 0) {
#ifdef SCAN_CHECK_ASAN
        ASAN_POISON_MEMORY_REGION(argv, sizeof *argv);
#endif
        const int opt0 = c.through_state ? state.optopt : optopt;
        std::string fault;
        for (int i = 0; i < 3 && fault.empty(); ++i) {
            call k = one();
            if (k.variables_moved)
                fault = "count " + std::to_string(argc) + ": a call through a state changed a public variable";
            else if (k.result != -1 || k.ind != 0 || k.arg != nullptr || k.opt != opt0 || !k.err.empty() ||
                k.index != untouched || k.flags[0] != untouched || k.flags[1] != untouched)
                fault = "count " + std::to_string(argc) + ": call " + std::to_string(i + 1) + " gave " +
                        show({k}) + ", not -1 with optind 0, optarg null, optopt unchanged, nothing written";
        }
#ifdef SCAN_CHECK_ASAN
        ASAN_UNPOISON_MEMORY_REGION(argv, sizeof *argv);
#endif
        return fault.empty() ? flags_kept() : fault;
    }

    const std::vector<char *> &orig = v.blocks();

    // Blocks sorted by address, to name the element a pointer falls into.
    struct block {
        const char *start;
        std::size_t size; // with the NUL
        int index;        // in the given order
    };
    std::vector<block> by_addr;
    for (int i = 0; i < argc; ++i)
        by_addr.push_back({orig[i], c.elements[i].size() + 1, i});
    std::sort(by_addr.begin(), by_addr.end(),
              [](const block &a, const block &b) { return std::less<const char *>()(a.start, b.start); });
    auto owner = [&](const char *p, std::size_t &offset) {
        auto it = std::upper_bound(by_addr.begin(), by_addr.end(), p, [](const char *q, const block &b) {
            return std::less<const char *>()(q, b.start);
        });
        if (it == by_addr.begin())
            return -1;
        --it;
        // through integers: pointers into different blocks must not be subtracted
        offset = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(p) -
                                          reinterpret_cast<std::uintptr_t>(it->start));
        return offset < it->size ? it->index : -1;
    };

    std::vector<call> calls;
    std::size_t bound = static_cast<std::size_t>(argc) + 2;
    for (const std::string &e : c.elements)
        bound += e.size();
    auto trace = [&] { return " | calls: " + show(calls) + " | vector after: " + show(argv, argc); };

    const int opt0 = c.through_state ? state.optopt : optopt;
    int opt_before = opt0;
    call end{};
    for (;;) {
        call k = one();
        calls.push_back(k);
        if (k.variables_moved)
            return "a call through a state changed a public variable" + trace();
        if (argv[0] != orig[0])
            return "element 0 moved" + trace();
        if (argv[argc] != nullptr)
            return "the terminating null moved" + trace();
        if (k.ind < 0 || k.ind > argc)
            return "optind " + std::to_string(k.ind) + " outside 0.." + std::to_string(argc) + trace();
        std::size_t off;
        if (k.arg != nullptr && owner(k.arg, off) < 0)
            return "optarg points outside every element" + trace();
        if (k.result == -1) {
            if (k.arg != nullptr || !k.err.empty() || k.opt != opt_before || k.index != untouched ||
                k.flags[0] != untouched || k.flags[1] != untouched)
                return "the -1 call set optarg, optopt, *longindex or a flag, or wrote to standard error" + trace();
            end = k;
            calls.pop_back();
            break;
        }
        opt_before = k.opt;
        if (calls.size() > bound)
            return "the scan does not end" + trace();
    }
    const int K = end.ind;
    const std::vector<char *> V(argv, argv + argc);

    // The calls an option element asks for, the first of them call j0 of
    // the scan; each letter is read by the option string of its own call.
    // elem is the element itself, p its place in the vector the walk reads.
    const std::string e0 = c.elements[0];
    // Whether call j, meeting the option element s at its start, passes it on.
    const bool passing = (c.flags & OPTSCAN_PASS_UNKNOWN) != 0;
    auto passed_on = [&](const std::string &s, std::size_t j) {
        if (!passing)
            return false;
        const std::string os = optstring_at(c, j);
        if (long_form && (s[1] == '-' || c.calls == form::long_only)) {
            const std::size_t dashes = s[1] == '-' ? 2 : 1;
            const std::size_t eq = s.find('=', dashes);
            const std::string name = s.substr(dashes, eq == std::string::npos ? eq : eq - dashes);
            const name_match nm = match_name(c.table, name, (c.flags & OPTSCAN_EXACT_NAMES) != 0);
            if (dashes == 2 || nm.entry >= 0 || lookup(os, static_cast<unsigned char>(s[1])) == nullptr)
                return nm.entry < 0 && nm.ambiguous.empty();
        }
        for (std::size_t o = 1; o < s.size(); ++o) {
            const char *entry = lookup(os, static_cast<unsigned char>(s[o]));
            if (entry == nullptr)
                return true;
            if (entry[1] == ':')
                return false;
        }
        return false;
    };
    auto script = [&](const std::string &s, char *elem, int p, std::size_t j0, std::vector<expect> &out,
                      bool may_pass = true) {
        if (may_pass && passed_on(s, j0)) {
            out.push_back({kind::passed, 0, p, nullptr, true});
            return;
        }
        if (long_form && (s[1] == '-' || c.calls == form::long_only)) {
            const std::string os = optstring_at(c, j0);
            const std::size_t dashes = s[1] == '-' ? 2 : 1; // "--" alone was the marker
            const std::size_t eq = s.find('=', dashes);
            const std::string name = s.substr(dashes, eq == std::string::npos ? eq : eq - dashes);
            const name_match nm = match_name(c.table, name, (c.flags & OPTSCAN_EXACT_NAMES) != 0);
            if (dashes == 2 || nm.entry >= 0 || lookup(os, static_cast<unsigned char>(s[1])) == nullptr) {
                out.push_back(long_expect(c, e0, s, elem, p, dashes, eq, name, nm));
                return;
            }
        }
        for (std::size_t o = 1;;) {
            const std::string os = optstring_at(c, j0 + o - 1);
            const unsigned char letter = static_cast<unsigned char>(s[o++]);
            const bool at_end = o == s.size();
            const char *entry = lookup(os, letter);
            if (entry == nullptr) {
                // getopt_long suggests the entry that the whole element
                // after its dash, up to '=', names exactly.
                std::string hint;
                const std::string name = s.substr(1, s.find('=', 1) == std::string::npos ? std::string::npos
                                                                                         : s.find('=', 1) - 1);
                for (std::size_t i = 0; c.calls == form::long_names && hint.empty() && i < c.table.size(); ++i)
                    if (!name.empty() && c.table[i].name == name)
                        hint = "; did you mean '--" + name + "'?";
                out.push_back({kind::unknown, letter, p, nullptr, true, -1, 0, hint});
                return;
            }
            if (entry[1] != ':') {
                out.push_back({kind::none, letter, p, nullptr, at_end});
                if (at_end)
                    return;
                continue;
            }
            out.push_back({entry[2] == ':' ? kind::optional : kind::required, letter, p, at_end ? nullptr : elem + o,
                           true});
            return;
        }
    };

    // The mode of the whole scan is that of the call that first needs one:
    // the call that meets a non-option element at the scan position, or
    // whose look-ahead passes "-" or an element behind the marker.  Until
    // then nothing has moved, so the given order shows which call that is;
    // a scan that meets neither ends the same in every mode.
    int deciding = -1;
    {
        std::vector<bool> taken(static_cast<std::size_t>(argc), false); // result 1 is a hand-back, never an argument
        for (const call &k : calls) {
            std::size_t off;
            const int i = k.arg != nullptr && k.result != 1 ? owner(k.arg, off) : -1;
            if (i > 0 && off == 0)
                taken[static_cast<std::size_t>(i)] = true;
        }
        std::size_t j = 0;           // the call that reads the element at the scan position
        bool marker = false, passed_marker = false; // the scan's, and a look-ahead's
        int ahead = 0;               // where the latest look-ahead stopped
        std::vector<expect> es;
        for (int p = 1; p < argc && deciding < 0; ++p) {
            const std::string &s = c.elements[static_cast<std::size_t>(p)];
            if (taken[static_cast<std::size_t>(p)])
                continue;
            if (!marker && s == "--") {
                marker = true;
                continue;
            }
            if (marker || s.size() < 2 || s[0] != '-') {
                deciding = static_cast<int>(j);
                break;
            }
            es.clear();
            script(s, orig[static_cast<std::size_t>(p)], p, j, es);
            if (es[0].k == kind::passed) {
                deciding = static_cast<int>(j);
                break;
            }
            for (std::size_t n = 0; n < es.size() && deciding < 0; ++n) {
                const bool looks = (es[n].k == kind::required && es[n].attached == nullptr) ||
                                   es[n].k == kind::long_required;
                if (!looks)
                    continue;
                int q = std::max(ahead, p);
                if (q >= argc)
                    continue; // at the end: passes nothing
                for (++q; q < argc; ++q) {
                    const std::string &e = c.elements[static_cast<std::size_t>(q)];
                    if (e.empty() || e[0] != '-')
                        break;
                    if (!passed_marker && e == "--")
                        passed_marker = true;
                    else if (e.size() == 1 || passed_marker || passed_on(e, j + n)) {
                        deciding = static_cast<int>(j + n);
                        break;
                    }
                }
                ahead = q;
            }
            j += es.size();
        }
    }
    const std::size_t at = deciding < 0 ? 0 : static_cast<std::size_t>(deciding);
    const mode m = mode_of(optstring_at(c, at), env_at(c, at));

    for (std::size_t j = 0; j < calls.size(); ++j) {
        const call &k = calls[j];
        bool letter = k.result >= 1 && k.result <= 255 && lookup(optstring_at(c, j), static_cast<unsigned char>(k.result));
        for (const long_entry &e : c.table)
            letter = letter || k.result == (e.flag < 0 ? e.val : 0);
        if (!(k.result == '?' || (k.result == 1 && m == mode::in_order) || letter))
            return "result " + std::to_string(k.result) + " of call " + std::to_string(j + 1) +
                   " is neither -1, 63, a letter of its option string, a result of the table nor in-order mode's 1" +
                   trace();
    }

    // The vector: a permutation of the elements, the strings untouched.
    for (int i = 0; i < argc; ++i)
        if (std::memcmp(orig[i], c.elements[i].c_str(), c.elements[i].size() + 1) != 0)
            return "element " + std::to_string(i) + " " + quote(c.elements[i]) + " was changed" + trace();
    {
        std::vector<char *> a(V), b(orig);
        std::sort(a.begin(), a.end(), std::less<char *>());
        std::sort(b.begin(), b.end(), std::less<char *>());
        if (a != b)
            return "the final vector is no permutation of the given one" + trace();
    }
    if (m != mode::permute && V != orig)
        return std::string(m == mode::stop ? "stop" : "in-order") + " mode reordered the vector" + trace();
    if (m == mode::in_order && K != argc)
        return "in-order mode ended with optind " + std::to_string(K) + ", not the count" + trace();

    std::vector<int> index_of(argc), pos(argc); // final position -> given index, and back
    for (int p = 0; p < argc; ++p) {
        std::size_t off;
        index_of[p] = owner(V[p], off);
        pos[index_of[p]] = p;
    }

    // Taken as a whole: which call took each element.
    std::vector<int> taker(argc, -1);
    for (std::size_t j = 0; j < calls.size(); ++j) {
        const call &k = calls[j];
        std::size_t off;
        if (k.arg == nullptr || (m == mode::in_order && k.result == 1))
            continue;
        int i = owner(k.arg, off);
        if (off != 0)
            continue;
        if (i == 0)
            return "element 0 was taken as an argument" + trace();
        if (taker[i] >= 0)
            return "element " + quote(c.elements[i]) + " was taken as an argument twice" + trace();
        taker[i] = static_cast<int>(j);
    }

    // The walk.  calls_at: for an element in front of K, by its given
    // index, the calls the walk asks for before it.
    std::vector<expect> ex;
    std::vector<std::size_t> calls_at(argc, 0);
    std::vector<bool> in_front(argc, false);
    bool marker = false;
    for (int p = 1; p < K; ++p) {
        const int i = index_of[p];
        const std::string &s = c.elements[i];
        calls_at[i] = ex.size();
        in_front[i] = true;
        if (taker[i] >= 0) {
            if (s[0] == '-')
                return "argument " + quote(s) + " begins with '-'" + trace();
            continue;
        }
        if (!marker && s == "--") {
            marker = true;
            continue;
        }
        if (!marker && s.size() > 1 && s[0] == '-') {
            // Stop mode reads it as ever when an earlier call took an
            // argument behind it.
            bool taken_behind = false;
            for (int q = p + 1; q < argc && m == mode::stop; ++q)
                taken_behind = taken_behind || (taker[index_of[q]] >= 0 &&
                                                static_cast<std::size_t>(taker[index_of[q]]) < ex.size());
            script(s, V[p], p, ex.size(), ex, !taken_behind);
            if (ex.back().k != kind::passed)
                continue;
            if (m != mode::in_order)
                return "option element " + quote(s) + " was scanned, where call " + std::to_string(ex.size()) +
                       " passes it on" + trace();
            ex.back().k = kind::handback;
            continue;
        }
        if (m == mode::in_order) {
            ex.push_back({kind::handback, 0, p, nullptr, true});
            continue;
        }
        return "non-option element " + quote(s) + " stands in front of the operands (index " + std::to_string(p) +
               ", optind " + std::to_string(K) + ") and was neither argument nor marker" + trace();
    }
    for (int p = K; p < argc; ++p) {
        const int i = index_of[p];
        const std::string &s = c.elements[i];
        if (taker[i] >= 0)
            return "operand " + quote(s) + " was also taken as an argument" + trace();
        bool looks_like_option = s.size() > 1 && s[0] == '-' && !marker;
        if (looks_like_option && (m == mode::permute || p == K)) {
            // Passed on by the call that met it: the first of the next
            // element in front of K, or the -1 call.
            std::size_t meeting = ex.size();
            for (int later = i + 1; later < argc; ++later)
                if (in_front[later]) {
                    meeting = calls_at[later];
                    break;
                }
            if (!passed_on(s, meeting))
                return "operand " + quote(s) + " is an option element (no marker in front of it)" +
                       (passing ? ", and call " + std::to_string(meeting + 1) + " does not pass it on" : "") +
                       trace();
        }
    }

    if (m == mode::permute) {
        // Options and arguments keep their given order in front, operands theirs behind.
        for (int p = 2; p < argc; ++p)
            if (p != K && index_of[p - 1] > index_of[p])
                return "permute mode did not keep the given order within the options or the operands" + trace();
    }

    // The calls against the walk, one by one.
    int opt_prev = opt0; // optopt before the call being judged
    for (std::size_t j = 0; j < ex.size() && j < calls.size(); ++j) {
        const expect &x = ex[j];
        const call &k = calls[j];
        const bool long_option = x.k == kind::long_done || x.k == kind::long_required || x.k == kind::long_error;
        const std::string who =
            "call " + std::to_string(j + 1) + " (" +
            (x.k == kind::handback ? std::string("hand-back of ")
             : long_option         ? std::string("long option ")
                                   : "letter " + quote(std::string(1, static_cast<char>(x.letter))) + " of ") +
            quote(V[x.pos]) + ")";
        if (x.last ? k.ind <= x.pos : k.ind != x.pos)
            return who + ": optind " + std::to_string(k.ind) + trace();
        // A separated argument: a whole element behind the option and in
        // front of the operands, with nothing between that an earlier
        // call did not take or that does not begin with '-'.
        auto separated = [&]() -> std::string {
            std::size_t off = 0;
            int i = owner(k.arg, off);
            if (off != 0)
                return who + ": expected a whole element as its argument" + trace();
            int pf = pos[i];
            if (pf <= x.pos || pf >= K)
                return who + ": argument " + quote(k.arg) + " stands at " + std::to_string(pf) +
                       ", not behind its option and in front of the operands" + trace();
            for (int q = x.pos + 1; q < pf; ++q)
                if (V[q][0] != '-' && !(taker[index_of[q]] >= 0 && taker[index_of[q]] < static_cast<int>(j)))
                    return who + ": argument " + quote(k.arg) + " was taken over " + quote(V[q]) + trace();
            return "";
        };
        // *longindex is the entry whenever one matched, and a flag is
        // written only by a call that succeeds with its entry.
        const long_entry *e = x.entry >= 0 ? &c.table[x.entry] : nullptr;
        const bool succeeded = x.k == kind::long_done || (x.k == kind::long_required && k.arg != nullptr);
        int flags[2] = {untouched, untouched};
        if (succeeded && e->flag >= 0)
            flags[e->flag] = e->val;
        if (k.index != (e != nullptr ? x.entry : untouched) || k.flags[0] != flags[0] || k.flags[1] != flags[1])
            return who + ": expected *longindex " + (e != nullptr ? std::to_string(x.entry) : "untouched") +
                   (succeeded && e->flag >= 0 ? " and flag" + std::to_string(e->flag) + " = " + std::to_string(e->val)
                                              : " and no flag written") +
                   trace();
        const int long_result = e == nullptr ? '?' : e->flag >= 0 ? 0 : e->val;
        bool error = false;
        switch (x.k) {
        case kind::handback:
            if (k.result != 1 || k.arg != V[x.pos])
                return who + ": expected result 1 with optarg at the element" + trace();
            break;
        case kind::unknown:
            if (k.result != '?' || k.arg != nullptr || k.opt != x.letter)
                return who + ": expected 63 with optopt the letter, optarg null" + trace();
            error = true;
            break;
        case kind::none:
        case kind::optional:
            if (k.result != x.letter || k.arg != x.attached)
                return who + ": expected the letter with optarg " +
                       (x.attached ? "the rest of the element" : "null") + trace();
            break;
        case kind::required:
            if (x.attached != nullptr) {
                if (k.result != x.letter || k.arg != x.attached)
                    return who + ": expected the letter with the attached argument" + trace();
                break;
            }
            if (k.arg == nullptr) {
                if (k.result != '?' || k.opt != x.letter)
                    return who + ": argument missing, expected 63 with optopt the letter" + trace();
                error = true;
                break;
            }
            if (k.result != x.letter)
                return who + ": expected the letter with a whole element as its argument" + trace();
            if (std::string fault = separated(); !fault.empty())
                return fault;
            break;
        case kind::long_done:
            if (k.result != long_result || k.arg != x.attached)
                return who + ": expected " + std::to_string(long_result) + " with optarg " +
                       (x.attached ? "behind the '='" : "null") + trace();
            break;
        case kind::long_required:
            if (k.arg == nullptr) {
                if (k.result != '?' || k.opt != e->val)
                    return who + ": argument missing, expected 63 with optopt the entry's val" + trace();
                error = true;
                break;
            }
            if (k.result != long_result)
                return who + ": expected " + std::to_string(long_result) + " with a whole element as its argument" +
                       trace();
            if (std::string fault = separated(); !fault.empty())
                return fault;
            break;
        case kind::long_error:
            if (k.result != '?' || k.arg != nullptr || k.opt != x.opt)
                return who + ": expected 63 with optopt " + std::to_string(x.opt) + ", optarg null" + trace();
            error = true;
            break;
        case kind::passed: // a hand-back by now, or a fault already
            break;
        }
        if (!error && k.opt != opt_prev)
            return who + ": optopt changed without an error" + trace();
        std::string line;
        if (error && c.opterr != 0)
            line = long_option ? x.line
                               : e0 + (x.k == kind::unknown ? ": invalid option -- " : ": option requires an argument -- ") +
                                     static_cast<char>(x.letter) + (x.k == kind::unknown ? x.line : "") + "\n";
        if (k.err != line)
            return who + ": standard error got " + quote(k.err) + ", expected " + quote(line) + trace();
        opt_prev = k.opt;
    }
    if (ex.size() != calls.size())
        return "the elements ask for " + std::to_string(ex.size()) + " calls before -1, the scan made " +
               std::to_string(calls.size()) + trace();

    // After the end nothing moves any more.
    for (int r = 0; r < 2; ++r) {
        call k = one(); // one() writes optind first: that must not restart or resume the scan
        if (k.variables_moved || k.result != -1 || k.ind != K || k.arg != nullptr || k.opt != end.opt || !k.err.empty() ||
            k.index != untouched || k.flags[0] != untouched || k.flags[1] != untouched ||
            std::vector<char *>(argv, argv + argc) != V || argv[argc] != nullptr)
            return "a call after -1 gave " + show({k}) + " or changed something" + trace();
    }
    if (std::string fault = flags_kept(); !fault.empty())
        return fault + trace();
    return {};
}

/// Scans one case after another, each on a fresh vector.  The previous
/// vector stays alive until the next one exists, so no two scans in a row
/// share an address (the scanner tells scans apart only by address and
/// count); the check is explicit all the same.  Cases through a state all
/// run on the chain's one state, as the standard ones share the process's.
/// A step of the caller's own may leave the scanner uncalled, which then
/// still holds an older vector, whose address a later one can get: after
/// such a step both states scan a vector that is never freed.
class vector_chain {
public:
    std::string scan(const scan_case &c, step_fn step = nullptr, long_step_fn long_step = nullptr)
    {
        auto next = std::make_unique<heap_vector>(c);
        if (previous_ && next->argv() == previous_->argv())
            return "two scans in a row got the same vector address";
        std::string fault = scan_check::scan(c, *next, step, long_step, &state_);
        previous_ = std::move(next);
        if (step != nullptr || long_step != nullptr) {
            static char name[] = "p";
            static char *settled[] = {name, nullptr};
            const int err = opterr;
            opterr = 0;
            getopt(1, settled, "");
            opterr = err;
            optscan_getopt(&state_, 1, settled, "");
        }
        return fault;
    }

private:
    std::unique_ptr<heap_vector> previous_;
    optscan_state state_ = OPTSCAN_STATE_INIT;
};

} // namespace scan_check

#endif // OPTSCAN_SCAN_CHECK_H
