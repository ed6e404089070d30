// SPDX-License-Identifier: MIT
// $Id$
// What the help and the completions know of an option: read from the
// option string and the table, which stay the truth; the docs only name.
// The library's own header, never installed.
#ifndef OPTSCAN_HELP_H
#define OPTSCAN_HELP_H

#ifndef OPTSCAN_BUILDING
#define OPTSCAN_BUILDING
#endif
#include "getopt.h"

#include <stdio.h>  // FILE, fwrite: the output
#include <string.h> // strlen
#include <wchar.h>  // wcslen

namespace optscan::detail {

// The types of a table and its docs over one character type.
template <class Char> struct doc_chars;
template <> struct doc_chars<char> {
    using table = option;
    using doc = optscan_doc;
};
template <> struct doc_chars<wchar_t> {
    using table = optscan_woption;
    using doc = optscan_wdoc;
};
template <class Char> using table_of = typename doc_chars<Char>::table;
template <class Char> using doc_of = typename doc_chars<Char>::doc;

// One option: a letter, a table entry, or both when the option string
// holds the letter and the entry's flag is null and its val is the letter.
template <class Char> struct basic_described {
    int letter;       // the letter's value, or 0 for a name alone
    const Char *name; // the entry's name, without dashes, or null for a letter alone
    int has_arg;      // no_argument, required_argument or optional_argument: the entry's, else the letter's
    int letter_arg;   // the letter's own, from the option string; has_arg for a name alone
};
using described = basic_described<char>;

// The letters of an option string and their kinds, as the scan reads them:
// for char a table of the 256, for wchar_t the string itself, searched.
// slot gives each of the first letters a number below 256 (for sets of
// bits), -1 for one it cannot.
template <class Char> class letter_kinds;
template <> class letter_kinds<char> {
public:
    void read(const char *optstring) noexcept;
    int kind(int c) const { return c > 0 && c < 256 ? k[c] : -1; }
    int slot(int c) const { return kind(c) >= 0 ? c : -1; }
    const char *first;   // the first letter, past the ordering's marks

private:
    signed char k[256];  // a letter's kind, from its first place; -1: not a letter
};
template <> class letter_kinds<wchar_t> {
public:
    void read(const wchar_t *optstring) noexcept;
    int kind(int c) const { return place(c).kind; }
    int slot(int c) const
    {
        const auto p = place(c);
        return p.kind >= 0 && p.at < 256 ? static_cast<int>(p.at) : -1;
    }
    const wchar_t *first;

private:
    struct found {
        int kind;
        size_t at;
    };
    found place(int c) const noexcept;
};

// Every option once: the letters in the order of the option string, each
// with its entry, then the entries of no letter in the table's order.
// Start with a zeroed walk; next gives false after the last.  The walk
// costs the option string and the table once, and a pass over the table
// per letter for the letters' entries.
template <class Char> struct basic_walk {
    size_t at;                 // next place in the option string, then in the table (after the letters)
    bool entries;              // the letters are done
    bool ready;                // letters is read
    letter_kinds<Char> letters;
    unsigned char entered[32]; // letters (by slot) whose entry the table's walk has passed
};
using walk = basic_walk<char>;

template <class Char>
bool next(const Char *optstring, const table_of<Char> *table, basic_walk<Char> &w,
          basic_described<Char> &out) noexcept;

// The option doc_option ("-o", "--output") names: false when it names none.
// It looks through the table: a call per doc costs the table's length.
template <class Char>
bool describe(const Char *optstring, const table_of<Char> *table, const Char *doc_option,
              basic_described<Char> &out) noexcept;

// The docs and the options, matched a block at a time with the block's
// items in a hash on the stack: each block costs one pass over the table
// and the docs, so matching n options with m docs costs (n + m) times
// n / block (m / block for the docs' side), and a table within a block
// one pass.  Without memory of its own to hold a whole table no match can
// do better than such a product; block keeps the stack small.
constexpr size_t block = 64;

// A doc and the option it names, if any.
template <class Char> struct basic_named {
    const doc_of<Char> *doc;
    bool found; // false: the doc names no option, and o is unset
    basic_described<Char> o;
};
using named = basic_named<char>;
// Fills out with the next docs (up to block) and gives how many: 0 at the
// end of the docs.  Start with a null at; it moves past the block.
template <class Char>
size_t name_docs(const Char *optstring, const table_of<Char> *table, const doc_of<Char> *docs, size_t &at,
                 basic_named<Char> *out) noexcept;

// An option, the walk's next, and the first two docs that name it.
template <class Char> struct basic_documented {
    basic_described<Char> o;
    const doc_of<Char> *first;  // null: no doc names it
    const doc_of<Char> *second; // null: at most one does
};
using documented = basic_documented<char>;
// Fills out with the walk's next options (up to block) and gives how many:
// 0 at the end of the walk.
template <class Char>
size_t document(const Char *optstring, const table_of<Char> *table, const doc_of<Char> *docs,
                basic_walk<Char> &w, basic_documented<Char> *out) noexcept;

// Each doc in order, with the option it names: f(const basic_named &).
template <class Char, class F>
void each_doc(const Char *optstring, const table_of<Char> *table, const doc_of<Char> *docs, F f)
{
    basic_named<Char> b[block];
    size_t at = 0;
    for (size_t n; (n = name_docs(optstring, table, docs, at, b)) != 0;)
        for (size_t i = 0; i < n; ++i)
            f(b[i]);
}

// Each option in the walk's order, with its docs: f(const
// basic_documented &); f gives false to stop.
template <class Char, class F>
void each_option(const Char *optstring, const table_of<Char> *table, const doc_of<Char> *docs, F f)
{
    basic_walk<Char> w{};
    basic_documented<Char> b[block];
    for (size_t n; (n = document(optstring, table, docs, w, b)) != 0;)
        for (size_t i = 0; i < n; ++i)
            if (!f(b[i]))
                return;
}

// The output of the help and the completions, by fwrite alone, as the
// library's other output: the first failed write ends it, and is remembered.
// Wide text goes out as UTF-8, a unit that is no character as '?'.
struct writer {
    FILE *out;
    bool failed;

    void put(const char *s, size_t n)
    {
        if (!failed && n != 0 && fwrite(s, 1, n, out) != n)
            failed = true;
    }
    void put(const char *s) { put(s, strlen(s)); }
    void put(char c) { put(&c, 1); }
    void put(const wchar_t *s, size_t n);
    void put(const wchar_t *s) { put(s, wcslen(s)); }
};

} // namespace optscan::detail

#endif // OPTSCAN_HELP_H
