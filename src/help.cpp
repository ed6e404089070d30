// SPDX-License-Identifier: MIT
// $Id$
// The help text and the check of the docs, from the option string and the
// table; the completions' scripts are in completion.cpp.
#include "help.h"
#include "lines.h" // columns: the width a terminal gives UTF-8

// C headers only: the library builds where the C runtime is all there is.
#include <limits.h> // INT_MAX: the widest COLUMNS
#include <stdio.h>  // fwrite, fflush
#include <stdlib.h> // getenv: COLUMNS
#include <string.h> // strcmp, strlen, memcpy, memset

// The width of the terminal or console behind a stream, the one place
// where the help meets the platform: 0 where the stream has none, or the
// system tells no width.
#if defined(_WIN32)
#include <io.h>     // _get_osfhandle
#include <stdint.h> // intptr_t: a handle
// Declared here as kernel32 has them, as lines.cpp declares its own: the
// layout of CONSOLE_SCREEN_BUFFER_INFO, in shorts.
extern "C" __declspec(dllimport) int __stdcall GetConsoleScreenBufferInfo(void *console, void *info);
static size_t window_columns(FILE *out)
{
    struct {
        short size[2], cursor[2];
        unsigned short attributes;
        short left, top, right, bottom;
        short largest[2];
    } info;
    const int fd = _fileno(out);
    const intptr_t h = fd >= 0 ? _get_osfhandle(fd) : -1;
    if (h == -1 || h == -2 || GetConsoleScreenBufferInfo(reinterpret_cast<void *>(h), &info) == 0 ||
        info.right < info.left)
        return 0;
    return static_cast<size_t>(info.right - info.left + 1);
}
#elif defined(__unix__) || defined(__APPLE__)
#include <sys/ioctl.h> // ioctl, TIOCGWINSZ, struct winsize
static size_t window_columns(FILE *out)
{
    struct winsize ws;
    const int fd = fileno(out);
    return fd >= 0 && ioctl(fd, TIOCGWINSZ, &ws) == 0 ? ws.ws_col : 0;
}
#else
static size_t window_columns(FILE *) { return 0; }
#endif

namespace optscan::detail {
namespace {

// The letters of an option string: a leading '-' or '+' chooses the
// ordering and a ':' after it only makes ':' a letter, which no doc names.
const char *letters(const char *optstring)
{
    if (optstring == nullptr)
        return "";
    if (*optstring == '-' || *optstring == '+')
        ++optstring;
    if (*optstring == ':')
        ++optstring;
    return optstring;
}

// A has_arg as the scan reads it: any value but the two that take an
// argument takes none.
int arg_of(int has_arg)
{
    return has_arg == required_argument || has_arg == optional_argument ? has_arg : no_argument;
}

bool bit(const unsigned char *set, int c) { return (set[c >> 3] >> (c & 7) & 1) != 0; }
void set_bit(unsigned char *set, int c) { set[c >> 3] = static_cast<unsigned char>(set[c >> 3] | 1 << (c & 7)); }

// The kind of each letter as the scan reads it, from its first place in
// the option string; -1 where the string does not hold it.
void read_kinds(const char *optstring, signed char (&kind)[256])
{
    memset(kind, -1, sizeof kind);
    for (const char *p = letters(optstring); *p != '\0'; ++p) {
        const int c = static_cast<unsigned char>(*p);
        if (c == ':' || kind[c] >= 0)
            continue;
        kind[c] = static_cast<signed char>(p[1] != ':' ? no_argument
                                           : p[2] == ':' ? optional_argument
                                                         : required_argument);
    }
}

// Whether e can be its letter's entry: its flag is null and its val a
// letter of the option string.  The first such entry of a letter is its
// entry; a table's walk in order tells which that is by the letters it
// has passed.
bool for_letter(const option &e, const signed char (&kind)[256])
{
    return e.flag == nullptr && e.val > 0 && e.val <= 255 && kind[e.val] >= 0;
}

// Whether entry e, met in the table's order, is its letter's entry; marks
// the letter as entered.
bool enter(const option &e, const signed char (&kind)[256], unsigned char *entered)
{
    if (!for_letter(e, kind) || bit(entered, e.val))
        return false;
    set_bit(entered, e.val);
    return true;
}

// The letter a doc names ("-o"; "--" the letter '-', as no name is empty),
// 0 when it names a name ("--output"), -1 when it names nothing.
int doc_letter(const char *s, const signed char (&kind)[256])
{
    if (s == nullptr || s[0] != '-' || s[1] == '\0')
        return -1;
    const int c = static_cast<unsigned char>(s[1]);
    if (c == '-' && s[2] != '\0')
        return 0;
    return s[2] == '\0' && c != ':' && kind[c] >= 0 ? c : -1;
}

described of_entry(const option &e, bool its_letters, const signed char (&kind)[256])
{
    const int has_arg = arg_of(e.has_arg);
    return its_letters ? described{e.val, e.name, has_arg, kind[e.val]} : described{0, e.name, has_arg, has_arg};
}

described of_letter_alone(const option *table, int c, int kind)
{
    for (size_t i = 0; table != nullptr && table[i].name != nullptr; ++i)
        if (table[i].flag == nullptr && table[i].val == c)
            return {c, table[i].name, arg_of(table[i].has_arg), kind};
    return {c, nullptr, kind, kind};
}

// FNV-1a over a name's bytes; a letter's key is apart from any name's.
size_t hash_name(const char *s)
{
    size_t h = 2166136261u;
    for (; *s != '\0'; ++s)
        h = (h ^ static_cast<unsigned char>(*s)) * 16777619u;
    return h;
}

// Up to block items of a block by their names, in a table of twice as
// many slots, so that a lookup meets an empty slot soon.  Items with one
// name share a slot and are linked in the order they were added.
class names {
public:
    names() { memset(slot, 0, sizeof slot); }

    // Adds item i (below block) under name; name_of(j) gives the name of
    // an item j already added.
    template <class N> void add(size_t i, const char *name, N name_of)
    {
        link[i] = 0;
        for (size_t s = hash_name(name) & mask;; s = (s + 1) & mask) {
            if (slot[s] == 0) {
                slot[s] = static_cast<unsigned char>(i + 1);
                return;
            }
            size_t j = slot[s] - 1u;
            if (strcmp(name_of(j), name) == 0) {
                while (link[j] != 0)
                    j = link[j] - 1u;
                link[j] = static_cast<unsigned char>(i + 1);
                return;
            }
        }
    }
    // Calls f(j) for each item named name, in the order they were added.
    template <class N, class F> void find(const char *name, N name_of, F f) const
    {
        for (size_t s = hash_name(name) & mask; slot[s] != 0; s = (s + 1) & mask) {
            size_t j = slot[s] - 1u;
            if (strcmp(name_of(j), name) == 0) {
                for (;;) {
                    f(j);
                    if (link[j] == 0)
                        return;
                    j = link[j] - 1u;
                }
            }
        }
    }

private:
    static constexpr size_t mask = 2 * block - 1;
    static_assert((2 * block & mask) == 0 && block < 255, "slots are a power of two, items fit a byte");
    unsigned char slot[2 * block]; // an item + 1; 0: empty
    unsigned char link[block];     // the next item of the same name + 1; 0: none
};

} // namespace

bool describe(const char *optstring, const option *table, const char *doc_option, described &out) noexcept
{
    signed char kind[256];
    read_kinds(optstring, kind);
    const int c = doc_letter(doc_option, kind);
    if (c > 0) {
        out = of_letter_alone(table, c, kind[c]);
        return true;
    }
    const char *name = doc_option + 2;
    unsigned char entered[32] = {};
    for (size_t i = 0; c == 0 && table != nullptr && table[i].name != nullptr; ++i) {
        const bool its_letters = enter(table[i], kind, entered);
        if (strcmp(table[i].name, name) == 0) {
            out = of_entry(table[i], its_letters, kind);
            return true;
        }
    }
    return false;
}

bool next(const char *optstring, const option *table, walk &w, described &out) noexcept
{
    if (!w.ready) {
        read_kinds(optstring, w.kind);
        w.ready = true;
    }
    const char *const first = letters(optstring);
    while (!w.entries) {
        const char *p = first + w.at;
        if (*p == '\0') {
            w.entries = true;
            w.at = 0;
            break;
        }
        ++w.at;
        const int c = static_cast<unsigned char>(*p);
        // A ':' is an argument's mark, and a letter given twice counts at
        // its first place, which decides its kind.
        if (c == ':' || bit(w.given, c))
            continue;
        set_bit(w.given, c);
        out = of_letter_alone(table, c, w.kind[c]);
        return true;
    }
    for (; table != nullptr && table[w.at].name != nullptr; ++w.at)
        if (!enter(table[w.at], w.kind, w.entered)) {
            out = of_entry(table[w.at++], false, w.kind);
            return true;
        }
    return false;
}

// The block's docs by letter and by name; then one pass over the table
// names those of a name after its first entry, and gives those of a
// letter the letter's entry.
size_t name_docs(const char *optstring, const option *table, const optscan_doc *docs, size_t &at,
                 named *out) noexcept
{
    if (docs == nullptr)
        return 0;
    docs += at;
    signed char kind[256];
    read_kinds(optstring, kind);
    unsigned char by_letter[256] = {}; // the first doc of a letter + 1
    names by_name;
    auto name_of = [&](size_t j) { return docs[j].option + 2; };
    size_t n = 0;
    for (; n < block && docs[n].option != nullptr; ++n) {
        out[n] = {&docs[n], false, {}};
        const int c = doc_letter(docs[n].option, kind);
        if (c > 0) {
            out[n] = {&docs[n], true, {c, nullptr, kind[c], kind[c]}};
            if (by_letter[c] == 0)
                by_letter[c] = static_cast<unsigned char>(n + 1);
        } else if (c == 0) {
            by_name.add(n, docs[n].option + 2, name_of);
        }
    }
    at += n;
    unsigned char entered[32] = {};
    for (size_t i = 0; table != nullptr && table[i].name != nullptr; ++i) {
        const option &e = table[i];
        const bool its_letters = enter(e, kind, entered);
        if (its_letters && by_letter[e.val] != 0)
            for (size_t j = by_letter[e.val] - 1u; j < n; ++j)
                if (out[j].found && out[j].o.letter == e.val && out[j].o.name == nullptr) {
                    out[j].o.name = e.name;
                    out[j].o.has_arg = arg_of(e.has_arg);
                }
        by_name.find(e.name, name_of, [&](size_t j) {
            if (!out[j].found)
                out[j] = {out[j].doc, true, of_entry(e, its_letters, kind)};
        });
    }
    return n;
}

// The block's options by letter and by name.  A doc "--name" names the
// first entry of that name, so one pass over the table tells which of the
// block's names a doc reaches: a letter's when that entry is the letter's
// own, a name alone's when it is no letter's.  Then one pass over the
// docs counts them.
size_t document(const char *optstring, const option *table, const optscan_doc *docs, walk &w,
                documented *out) noexcept
{
    size_t n = 0;
    described o;
    while (n < block && next(optstring, table, w, o))
        out[n++] = {o, nullptr, nullptr};
    if (n == 0)
        return 0;
    unsigned char by_letter[256] = {}; // the letter's option + 1
    names by_name;
    auto name_of = [&](size_t j) { return out[j].o.name; };
    for (size_t j = 0; j < n; ++j) {
        if (out[j].o.letter != 0)
            by_letter[out[j].o.letter] = static_cast<unsigned char>(j + 1);
        if (out[j].o.name != nullptr)
            by_name.add(j, out[j].o.name, name_of);
    }
    // reached[j]: 0 not yet settled, 1 its name's docs name it, 2 they
    // name another option.
    unsigned char reached[block] = {};
    unsigned char entered[32] = {};
    for (size_t i = 0; table != nullptr && table[i].name != nullptr; ++i) {
        const option &e = table[i];
        const bool its_letters = enter(e, w.kind, entered);
        by_name.find(e.name, name_of, [&](size_t j) {
            if (reached[j] == 0)
                reached[j] = (out[j].o.letter != 0 ? its_letters && e.val == out[j].o.letter : !its_letters) ? 1 : 2;
        });
    }
    auto count = [&](size_t j, const optscan_doc *d) {
        if (out[j].first == nullptr)
            out[j].first = d;
        else if (out[j].second == nullptr)
            out[j].second = d;
    };
    for (const optscan_doc *d = docs; d != nullptr && d->option != nullptr; ++d) {
        const int c = doc_letter(d->option, w.kind);
        if (c > 0 && by_letter[c] != 0) {
            count(by_letter[c] - 1u, d);
        } else if (c == 0) {
            by_name.find(d->option + 2, name_of, [&](size_t j) {
                if (reached[j] == 1)
                    count(j, d);
            });
        }
    }
    return n;
}

} // namespace optscan::detail

using namespace optscan::detail;

namespace {

// An option as a doc names it, for one that has no doc: the buffer holds
// a long name of up to its size less three bytes, a longer one cut there.
// The next call may overwrite it.
char spelled[128];

const char *name_of(const described &o)
{
    if (o.letter != 0) {
        spelled[0] = '-';
        spelled[1] = static_cast<char>(o.letter);
        spelled[2] = '\0';
        return spelled;
    }
    size_t n = strlen(o.name);
    if (n > sizeof spelled - 3)
        n = sizeof spelled - 3;
    spelled[0] = spelled[1] = '-';
    memcpy(spelled + 2, o.name, n);
    spelled[n + 2] = '\0';
    return spelled;
}

} // namespace

// The options first, in the walk's order: each has exactly one doc and a
// letter and its entry agree on the argument; then each doc names one.
extern "C" const char *optscan_doc_check(const char *optstring, const option *table, const optscan_doc *docs) noexcept
{
    const char *fault = nullptr;
    each_option(optstring, table, docs, [&](const documented &x) {
        const described &o = x.o;
        if ((o.letter != 0 && o.name != nullptr && o.has_arg != o.letter_arg) || x.first == nullptr)
            fault = name_of(o);
        else if (x.second != nullptr)
            fault = x.second->option;
        return fault == nullptr;
    });
    if (fault == nullptr)
        each_doc(optstring, table, docs, [&](const named &d) {
            if (!d.found && fault == nullptr)
                fault = d.doc->option;
        });
    return fault;
}

namespace {

void spaces(writer &w, size_t n)
{
    static const char blank[] = "                                ";
    for (; n > sizeof blank - 1; n -= sizeof blank - 1)
        w.put(blank, sizeof blank - 1);
    w.put(blank, n);
}

// Where no synopsis is longer, its text follows on its line.
constexpr size_t short_synopsis = 24;

// The synopsis of o, in the columns it takes, written too unless w is
// null: "-o, --output=FILE", "-c, --color[=WHEN]", "-x NAME", "-x[NAME]",
// "    --dry-run" (four spaces where a letter would stand).
size_t synopsis(const described &o, const optscan_doc &d, writer *w)
{
    const char letter[3] = {'-', static_cast<char>(o.letter), '\0'};
    const char *arg = d.arg != nullptr ? d.arg : "ARG";
    const char *pieces[5] = {};
    size_t n = 0;
    pieces[n++] = o.letter == 0 ? "    --" : letter;
    if (o.letter != 0 && o.name != nullptr)
        pieces[n++] = ", --";
    if (o.name != nullptr)
        pieces[n++] = o.name;
    if (o.has_arg == required_argument || o.has_arg == optional_argument) {
        const bool optional = o.has_arg == optional_argument;
        pieces[n++] = o.name != nullptr ? (optional ? "[=" : "=") : (optional ? "[" : " ");
        pieces[n++] = arg;
    }
    size_t cols = 0;
    for (size_t i = 0; i < n; ++i) {
        cols += columns(pieces[i], strlen(pieces[i]));
        if (w != nullptr)
            w->put(pieces[i]);
    }
    if (o.has_arg == optional_argument) {
        ++cols;
        if (w != nullptr)
            w->put("]", 1);
    }
    return cols;
}

// The width 0 stands for: COLUMNS when it holds a number from 20 up; else
// the width of the terminal that out is, when it is one; else 80.
size_t terminal_width(FILE *out)
{
    const char *c = getenv("COLUMNS");
    size_t n = 0;
    if (c != nullptr && *c != '\0') {
        for (; *c >= '0' && *c <= '9'; ++c)
            n = n > INT_MAX / 10 ? INT_MAX : n * 10 + static_cast<size_t>(*c - '0');
        if (*c == '\0' && n >= 20)
            return n;
    }
    n = window_columns(out);
    return n != 0 ? n : 80;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// Writes text behind the synopsis, which left the line at column col, in
// the text column at, wrapped at blanks within width columns; a word wider
// than the room stands alone.  A tab is a blank, written as a space.  Each
// newline between words ends a line, and the next word starts one in the
// text column; blanks and newlines before the first word or after the
// last write nothing, so that no line ends in a blank.  When the synopsis
// is long (own_line), the text starts on a line of its own.
void text(writer &w, const char *t, size_t col, size_t at, size_t width, bool own_line)
{
    bool first = true;                 // no word written yet
    size_t breaks = own_line ? 1 : 0;  // line ends due before the next word
    while (*t != '\0') {
        const char *gap = t;
        while (blank(*t))
            ++t;
        if (*t == '\n') {
            ++t;
            ++breaks;
            continue;
        }
        const char *word = t;
        while (*t != '\0' && !blank(*t) && *t != '\n')
            ++t;
        if (word == t)
            break; // blanks at the end
        const size_t gap_cols = first ? 0 : static_cast<size_t>(word - gap);
        const size_t cols = columns(word, static_cast<size_t>(t - word));
        if (breaks == 0 && !first && col + gap_cols + cols > width)
            breaks = 1;
        if (breaks != 0) {
            for (; breaks != 0; --breaks)
                w.put("\n", 1);
            spaces(w, at);
            col = at;
        } else if (first) {
            spaces(w, at - col);
            col = at;
        } else {
            spaces(w, gap_cols);
            col += gap_cols;
        }
        w.put(word, static_cast<size_t>(t - word));
        col += cols;
        first = false;
    }
}

} // namespace

// Two passes over the docs: the text column, from the synopses, then the
// entries.  A doc that names no option is left out (the docs' check
// reports it).
extern "C" int optscan_help(FILE *out, const char *optstring, const option *table, const optscan_doc *docs,
                            int width) noexcept
{
    if (out == nullptr)
        return -1;
    const size_t w_cols = width > 0 ? static_cast<size_t>(width) : terminal_width(out);
    size_t longest = 0;
    each_doc(optstring, table, docs, [&](const named &d) {
        if (d.found) {
            const size_t cols = synopsis(d.o, *d.doc, nullptr);
            if (cols <= short_synopsis && cols > longest)
                longest = cols;
        }
    });
    const size_t at = 2 + longest + 2; // the text column
    writer w{out, false};
    each_doc(optstring, table, docs, [&](const named &nd) {
        if (!nd.found || w.failed)
            return;
        const optscan_doc *d = nd.doc;
        w.put("  ", 2);
        const size_t cols = synopsis(nd.o, *d, &w);
        if (d->text != nullptr)
            text(w, d->text, 2 + cols, at, w_cols, cols > short_synopsis);
        w.put("\n", 1);
    });
    return fflush(out) == 0 && !w.failed ? 0 : -1;
}
