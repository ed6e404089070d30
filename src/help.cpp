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
#include <wchar.h>  // wcslen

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
template <class Char> const Char *letters(const Char *optstring)
{
    static const Char none[1] = {};
    if (optstring == nullptr)
        return none;
    if (*optstring == '-' || *optstring == '+')
        ++optstring;
    if (*optstring == ':')
        ++optstring;
    return optstring;
}

// The letter at p, which moves past it: a byte; a wide unit, or on a
// 16-bit wchar_t a surrogate pair, the character's value; -1 for a unit
// that is no character, which is never a letter.
int letter_at(const char *&p) { return static_cast<unsigned char>(*p++); }
int letter_at(const wchar_t *&p)
{
    const unsigned long v = static_cast<unsigned long>(*p++);
    if (WCHAR_MAX <= 0xFFFF && v >= 0xD800 && v < 0xDC00 && *p >= 0xDC00 && *p < 0xE000)
        return static_cast<int>(0x10000 + ((v - 0xD800) << 10) + (static_cast<unsigned long>(*p++) - 0xDC00));
    return is_unicode(v) ? static_cast<int>(v) : -1;
}

// The kind the marks after a letter give it.
template <class Char> int kind_at(const Char *p)
{
    return p[0] != ':' ? no_argument : p[1] == ':' ? optional_argument : required_argument;
}

// A has_arg as the scan reads it: any value but the two that take an
// argument takes none.
int arg_of(int has_arg)
{
    return has_arg == required_argument || has_arg == optional_argument ? has_arg : no_argument;
}

bool bit(const unsigned char *set, int c) { return (set[c >> 3] >> (c & 7) & 1) != 0; }
void set_bit(unsigned char *set, int c) { set[c >> 3] = static_cast<unsigned char>(set[c >> 3] | 1 << (c & 7)); }

bool same_name(const char *a, const char *b) { return strcmp(a, b) == 0; }
bool same_name(const wchar_t *a, const wchar_t *b)
{
    while (*a != '\0' && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// Whether e can be its letter's entry: its flag is null and its val a
// letter of the option string.  The first such entry of a letter is its
// entry; a walk of the table in order tells which that is by the letters
// it has passed (by slot; one without a slot by a look back).
template <class Char> bool for_letter(const table_of<Char> &e, const letter_kinds<Char> &k)
{
    return e.flag == nullptr && e.val > 0 && k.kind(e.val) >= 0;
}

// Whether entry i, met in the table's order, is its letter's entry; marks
// the letter as entered.
template <class Char>
bool enter(const table_of<Char> *table, size_t i, const letter_kinds<Char> &k, unsigned char *entered)
{
    const table_of<Char> &e = table[i];
    if (!for_letter(e, k))
        return false;
    const int s = k.slot(e.val);
    if (s < 0) {
        for (size_t j = 0; j < i; ++j)
            if (table[j].flag == nullptr && table[j].val == e.val)
                return false;
        return true;
    }
    if (bit(entered, s))
        return false;
    set_bit(entered, s);
    return true;
}

// The letter a doc names ("-o"; "--" the letter '-', as no name is empty),
// 0 when it names a name ("--output"), -1 when it names nothing.
template <class Char> int doc_letter(const Char *s, const letter_kinds<Char> &k)
{
    if (s == nullptr || s[0] != '-' || s[1] == '\0')
        return -1;
    if (s[1] == '-' && s[2] != '\0')
        return 0;
    const Char *p = s + 1;
    const int c = letter_at(p);
    return *p == '\0' && c != ':' && k.kind(c) >= 0 ? c : -1;
}

template <class Char>
basic_described<Char> of_entry(const table_of<Char> &e, bool its_letters, const letter_kinds<Char> &k)
{
    const int has_arg = arg_of(e.has_arg);
    return its_letters ? basic_described<Char>{e.val, e.name, has_arg, k.kind(e.val)}
                       : basic_described<Char>{0, e.name, has_arg, has_arg};
}

template <class Char> basic_described<Char> of_letter_alone(const table_of<Char> *table, int c, int kind)
{
    for (size_t i = 0; table != nullptr && table[i].name != nullptr; ++i)
        if (table[i].flag == nullptr && table[i].val == c)
            return {c, table[i].name, arg_of(table[i].has_arg), kind};
    return {c, nullptr, kind, kind};
}

// FNV-1a over a name's units.
template <class Char> size_t hash_name(const Char *s)
{
    size_t h = 2166136261u;
    for (; *s != '\0'; ++s)
        h = (h ^ static_cast<size_t>(*s)) * 16777619u;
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
    template <class Char, class N> void add(size_t i, const Char *name, N name_of)
    {
        link[i] = 0;
        for (size_t s = hash_name(name) & mask;; s = (s + 1) & mask) {
            if (slot[s] == 0) {
                slot[s] = static_cast<unsigned char>(i + 1);
                return;
            }
            size_t j = slot[s] - 1u;
            if (same_name(name_of(j), name)) {
                while (link[j] != 0)
                    j = link[j] - 1u;
                link[j] = static_cast<unsigned char>(i + 1);
                return;
            }
        }
    }
    // Calls f(j) for each item named name, in the order they were added.
    template <class Char, class N, class F> void find(const Char *name, N name_of, F f) const
    {
        for (size_t s = hash_name(name) & mask; slot[s] != 0; s = (s + 1) & mask) {
            size_t j = slot[s] - 1u;
            if (same_name(name_of(j), name)) {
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

void letter_kinds<char>::read(const char *optstring) noexcept
{
    memset(k, -1, sizeof k);
    first = letters(optstring);
    for (const char *p = first; *p != '\0';) {
        const int c = letter_at(p);
        if (c != ':' && k[c] < 0)
            k[c] = static_cast<signed char>(kind_at(p));
    }
}

void letter_kinds<wchar_t>::read(const wchar_t *optstring) noexcept { first = letters(optstring); }

letter_kinds<wchar_t>::found letter_kinds<wchar_t>::place(int c) const noexcept
{
    if (c <= 0 || c == ':' || first == nullptr)
        return {-1, 0};
    for (const wchar_t *p = first; *p != '\0';) {
        const size_t at = static_cast<size_t>(p - first);
        if (letter_at(p) == c)
            return {kind_at(p), at};
    }
    return {-1, 0};
}

template <class Char>
bool describe(const Char *optstring, const table_of<Char> *table, const Char *doc_option,
              basic_described<Char> &out) noexcept
{
    letter_kinds<Char> k;
    k.read(optstring);
    const int c = doc_letter(doc_option, k);
    if (c > 0) {
        out = of_letter_alone<Char>(table, c, k.kind(c));
        return true;
    }
    const Char *name = doc_option + 2;
    unsigned char entered[32] = {};
    for (size_t i = 0; c == 0 && table != nullptr && table[i].name != nullptr; ++i) {
        const bool its_letters = enter(table, i, k, entered);
        if (same_name(table[i].name, name)) {
            out = of_entry(table[i], its_letters, k);
            return true;
        }
    }
    return false;
}

template <class Char>
bool next(const Char *optstring, const table_of<Char> *table, basic_walk<Char> &w,
          basic_described<Char> &out) noexcept
{
    if (!w.ready) {
        w.letters.read(optstring);
        w.ready = true;
    }
    const Char *const first = w.letters.first;
    while (!w.entries) {
        const Char *p = first + w.at;
        if (*p == '\0') {
            w.entries = true;
            w.at = 0;
            break;
        }
        const int c = letter_at(p);
        const size_t here = w.at;
        w.at = static_cast<size_t>(p - first);
        // A ':' is an argument's mark, and a letter given twice counts at
        // its first place, which decides its kind.
        if (c < 0 || c == ':')
            continue;
        bool again = false;
        for (const Char *q = first; !again && static_cast<size_t>(q - first) < here;)
            again = letter_at(q) == c;
        if (again)
            continue;
        out = of_letter_alone<Char>(table, c, w.letters.kind(c));
        return true;
    }
    for (; table != nullptr && table[w.at].name != nullptr; ++w.at)
        if (!enter(table, w.at, w.letters, w.entered)) {
            out = of_entry(table[w.at++], false, w.letters);
            return true;
        }
    return false;
}

// The block's docs by name; then one pass over the table names those of a
// name after its first entry, and gives those of a letter the letter's
// entry.
template <class Char>
size_t name_docs(const Char *optstring, const table_of<Char> *table, const doc_of<Char> *docs, size_t &at,
                 basic_named<Char> *out) noexcept
{
    if (docs == nullptr)
        return 0;
    docs += at;
    letter_kinds<Char> k;
    k.read(optstring);
    names by_name;
    auto name_of = [&](size_t j) { return docs[j].option + 2; };
    size_t n = 0;
    bool lettered = false; // a doc of the block names a letter
    for (; n < block && docs[n].option != nullptr; ++n) {
        out[n] = {&docs[n], false, {}};
        const int c = doc_letter(docs[n].option, k);
        if (c > 0) {
            out[n] = {&docs[n], true, {c, nullptr, k.kind(c), k.kind(c)}};
            lettered = true;
        } else if (c == 0) {
            by_name.add(n, docs[n].option + 2, name_of);
        }
    }
    at += n;
    unsigned char entered[32] = {};
    for (size_t i = 0; table != nullptr && table[i].name != nullptr; ++i) {
        const table_of<Char> &e = table[i];
        const bool its_letters = enter(table, i, k, entered);
        if (its_letters && lettered)
            for (size_t j = 0; j < n; ++j)
                if (out[j].found && out[j].o.letter == e.val && out[j].o.name == nullptr) {
                    out[j].o.name = e.name;
                    out[j].o.has_arg = arg_of(e.has_arg);
                }
        by_name.find(e.name, name_of, [&](size_t j) {
            if (!out[j].found)
                out[j] = {out[j].doc, true, of_entry(e, its_letters, k)};
        });
    }
    return n;
}

// The block's options by name.  A doc "--name" names the first entry of
// that name, so one pass over the table tells which of the block's names a
// doc reaches: a letter's when that entry is the letter's own, a name
// alone's when it is no letter's.  Then one pass over the docs counts them.
template <class Char>
size_t document(const Char *optstring, const table_of<Char> *table, const doc_of<Char> *docs,
                basic_walk<Char> &w, basic_documented<Char> *out) noexcept
{
    size_t n = 0;
    basic_described<Char> o;
    while (n < block && next(optstring, table, w, o))
        out[n++] = {o, nullptr, nullptr};
    if (n == 0)
        return 0;
    names by_name;
    auto name_of = [&](size_t j) { return out[j].o.name; };
    for (size_t j = 0; j < n; ++j)
        if (out[j].o.name != nullptr)
            by_name.add(j, out[j].o.name, name_of);
    // reached[j]: 0 not yet settled, 1 its name's docs name it, 2 they
    // name another option.
    unsigned char reached[block] = {};
    unsigned char entered[32] = {};
    for (size_t i = 0; table != nullptr && table[i].name != nullptr; ++i) {
        const table_of<Char> &e = table[i];
        const bool its_letters = enter(table, i, w.letters, entered);
        by_name.find(e.name, name_of, [&](size_t j) {
            if (reached[j] == 0)
                reached[j] = (out[j].o.letter != 0 ? its_letters && e.val == out[j].o.letter : !its_letters) ? 1 : 2;
        });
    }
    auto count = [&](size_t j, const doc_of<Char> *d) {
        if (out[j].first == nullptr)
            out[j].first = d;
        else if (out[j].second == nullptr)
            out[j].second = d;
    };
    // The walk gives the letters first, so a block's letters are its first
    // items, each once.
    size_t letters_here = 0;
    while (letters_here < n && out[letters_here].o.letter != 0)
        ++letters_here;
    for (const doc_of<Char> *d = docs; d != nullptr && d->option != nullptr; ++d) {
        const int c = doc_letter(d->option, w.letters);
        if (c > 0) {
            for (size_t j = 0; j < letters_here; ++j)
                if (out[j].o.letter == c)
                    count(j, d);
        } else if (c == 0) {
            by_name.find(d->option + 2, name_of, [&](size_t j) {
                if (reached[j] == 1)
                    count(j, d);
            });
        }
    }
    return n;
}

template bool describe(const char *, const option *, const char *, described &) noexcept;
template bool next(const char *, const option *, walk &, described &) noexcept;
template size_t name_docs(const char *, const option *, const optscan_doc *, size_t &, named *) noexcept;
template size_t document(const char *, const option *, const optscan_doc *, walk &, documented *) noexcept;

// Wide text as UTF-8, pieces at a time.
void writer::put(const wchar_t *s, size_t n)
{
    char buf[64];
    size_t len = 0;
    const wchar_t *const end = s + n;
    while (s < end) {
        unsigned long cp = static_cast<unsigned long>(*s++);
        if (WCHAR_MAX <= 0xFFFF && cp >= 0xD800 && cp < 0xDC00 && s < end && *s >= 0xDC00 && *s < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<unsigned long>(*s++) - 0xDC00);
        if (!is_unicode(cp) || (cp >= 0xD800 && cp < 0xE000))
            cp = '?';
        if (len > sizeof buf - 4) {
            put(buf, len);
            len = 0;
        }
        if (cp < 0x80) {
            buf[len++] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            buf[len++] = static_cast<char>(0xC0 | cp >> 6);
            buf[len++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            buf[len++] = static_cast<char>(0xE0 | cp >> 12);
            buf[len++] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            buf[len++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            buf[len++] = static_cast<char>(0xF0 | cp >> 18);
            buf[len++] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            buf[len++] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            buf[len++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    put(buf, len);
}

} // namespace optscan::detail

using namespace optscan::detail;

namespace {

// An option as a doc names it, for one that has no doc: the buffer holds
// a long name of up to its size less three units, a longer one cut there.
// The next call may overwrite it.
template <class Char> Char spelled[128];

// A letter in its units at b, ended by a null: one, or on a 16-bit
// wchar_t a surrogate pair for a value past 0xFFFF.
template <class Char> void spell_letter(Char *b, int letter)
{
    size_t n = 0;
    if (sizeof(Char) == 2 && letter > 0xFFFF) {
        b[n++] = static_cast<Char>(0xD800 + ((letter - 0x10000) >> 10));
        b[n++] = static_cast<Char>(0xDC00 + ((letter - 0x10000) & 0x3FF));
    } else {
        b[n++] = static_cast<Char>(letter);
    }
    b[n] = '\0';
}

template <class Char> const Char *name_of(const basic_described<Char> &o)
{
    Char *const b = spelled<Char>;
    b[0] = '-';
    if (o.letter != 0) {
        spell_letter(b + 1, o.letter);
        return b;
    }
    size_t n = 0;
    while (n < 128 - 3 && o.name[n] != '\0')
        ++n;
    b[1] = '-';
    memcpy(b + 2, o.name, n * sizeof(Char));
    b[n + 2] = '\0';
    return b;
}

// The options first, in the walk's order: each has exactly one doc and a
// letter and its entry agree on the argument; then each doc names one.
template <class Char>
const Char *doc_check(const Char *optstring, const table_of<Char> *table, const doc_of<Char> *docs)
{
    const Char *fault = nullptr;
    each_option(optstring, table, docs, [&](const basic_documented<Char> &x) {
        const basic_described<Char> &o = x.o;
        if ((o.letter != 0 && o.name != nullptr && o.has_arg != o.letter_arg) || x.first == nullptr)
            fault = name_of(o);
        else if (x.second != nullptr)
            fault = x.second->option;
        return fault == nullptr;
    });
    if (fault == nullptr)
        each_doc(optstring, table, docs, [&](const basic_named<Char> &d) {
            if (!d.found && fault == nullptr)
                fault = d.doc->option;
        });
    return fault;
}

void spaces(writer &w, size_t n)
{
    static const char blank[] = "                                ";
    for (; n > sizeof blank - 1; n -= sizeof blank - 1)
        w.put(blank, sizeof blank - 1);
    w.put(blank, n);
}

// The columns of n units: for wide text those of its UTF-8.
size_t columns_of(const char *s, size_t n) { return columns(s, n); }
size_t columns_of(const wchar_t *s, size_t n)
{
    size_t cols = 0;
    for (const wchar_t *const end = s + n; s < end;) {
        const wchar_t *p = s;
        char u[4];
        size_t len = 0;
        unsigned long cp = static_cast<unsigned long>(*p++);
        if (WCHAR_MAX <= 0xFFFF && cp >= 0xD800 && cp < 0xDC00 && p < end && *p >= 0xDC00 && *p < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<unsigned long>(*p++) - 0xDC00);
        // Below 0x1100 every character is one column, and so is a unit that
        // is none, written as '?'.
        if (cp >= 0x1100 && is_unicode(cp) && (cp < 0xD800 || cp >= 0xE000)) {
            u[len++] = static_cast<char>(0xE0 | (cp >> 12 & 0x0F));
            if (cp >= 0x10000) {
                u[0] = static_cast<char>(0xF0 | cp >> 18);
                u[len++] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            }
            u[len++] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            u[len++] = static_cast<char>(0x80 | (cp & 0x3F));
            cols += columns(u, len);
        } else {
            cols += 1;
        }
        s = p;
    }
    return cols;
}

// Where no synopsis is longer, its text follows on its line.
constexpr size_t short_synopsis = 24;

// The synopsis of o, in the columns it takes, written too unless w is
// null: "-o, --output=FILE", "-c, --color[=WHEN]", "-x NAME", "-x[NAME]",
// "    --dry-run" (four spaces where a letter would stand).
template <class Char> size_t synopsis(const basic_described<Char> &o, const doc_of<Char> &d, writer *w)
{
    size_t cols = 0;
    auto ascii = [&](const char *s) {
        cols += strlen(s);
        if (w != nullptr)
            w->put(s);
    };
    auto own = [&](const Char *s) {
        size_t n = 0;
        while (s[n] != '\0')
            ++n;
        cols += columns_of(s, n);
        if (w != nullptr)
            w->put(s, n);
    };
    if (o.letter == 0) {
        ascii("    --");
    } else {
        Char letter[3];
        spell_letter(letter, o.letter);
        ascii("-");
        own(letter);
        if (o.name != nullptr)
            ascii(", --");
    }
    if (o.name != nullptr)
        own(o.name);
    if (o.has_arg == required_argument || o.has_arg == optional_argument) {
        const bool optional = o.has_arg == optional_argument;
        ascii(o.name != nullptr ? (optional ? "[=" : "=") : (optional ? "[" : " "));
        if (d.arg != nullptr)
            own(d.arg);
        else
            ascii("ARG");
        if (optional)
            ascii("]");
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

template <class Char> bool blank(Char c) { return c == ' ' || c == '\t'; }

// Writes text behind the synopsis, which left the line at column col, in
// the text column at, wrapped at blanks within width columns; a word wider
// than the room stands alone.  A tab is a blank, written as a space.  Each
// newline between words ends a line, and the next word starts one in the
// text column; blanks and newlines before the first word or after the
// last write nothing, so that no line ends in a blank.  When the synopsis
// is long (own_line), the text starts on a line of its own.
template <class Char> void text(writer &w, const Char *t, size_t col, size_t at, size_t width, bool own_line)
{
    bool first = true;                // no word written yet
    size_t breaks = own_line ? 1 : 0; // line ends due before the next word
    while (*t != '\0') {
        const Char *gap = t;
        while (blank(*t))
            ++t;
        if (*t == '\n') {
            ++t;
            ++breaks;
            continue;
        }
        const Char *word = t;
        while (*t != '\0' && !blank(*t) && *t != '\n')
            ++t;
        if (word == t)
            break; // blanks at the end
        const size_t gap_cols = first ? 0 : static_cast<size_t>(word - gap);
        const size_t cols = columns_of(word, static_cast<size_t>(t - word));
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

// Two passes over the docs: the text column, from the synopses, then the
// entries.  A doc that names no option is left out (the docs' check
// reports it).
template <class Char>
int help(FILE *out, const Char *optstring, const table_of<Char> *table, const doc_of<Char> *docs, int width)
{
    if (out == nullptr)
        return -1;
    const size_t w_cols = width > 0 ? static_cast<size_t>(width) : terminal_width(out);
    size_t longest = 0;
    each_doc(optstring, table, docs, [&](const basic_named<Char> &d) {
        if (d.found) {
            const size_t cols = synopsis(d.o, *d.doc, nullptr);
            if (cols <= short_synopsis && cols > longest)
                longest = cols;
        }
    });
    const size_t at = 2 + longest + 2; // the text column
    writer w{out, false};
    each_doc(optstring, table, docs, [&](const basic_named<Char> &nd) {
        if (!nd.found || w.failed)
            return;
        const doc_of<Char> *d = nd.doc;
        w.put("  ", 2);
        const size_t cols = synopsis(nd.o, *d, &w);
        if (d->text != nullptr)
            text(w, d->text, 2 + cols, at, w_cols, cols > short_synopsis);
        w.put("\n", 1);
    });
    return fflush(out) == 0 && !w.failed ? 0 : -1;
}

} // namespace

extern "C" const char *optscan_doc_check(const char *optstring, const option *table, const optscan_doc *docs) noexcept
{
    return doc_check(optstring, table, docs);
}

extern "C" const wchar_t *optscan_wdoc_check(const wchar_t *optstring, const optscan_woption *table,
                                             const optscan_wdoc *docs) noexcept
{
    return doc_check(optstring, table, docs);
}

extern "C" int optscan_help(FILE *out, const char *optstring, const option *table, const optscan_doc *docs,
                            int width) noexcept
{
    return help(out, optstring, table, docs, width);
}

extern "C" int optscan_whelp(FILE *out, const wchar_t *optstring, const optscan_woption *table,
                             const optscan_wdoc *docs, int width) noexcept
{
    return help(out, optstring, table, docs, width);
}
