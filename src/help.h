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

namespace optscan::detail {

// One option: a letter, a table entry, or both when the option string
// holds the letter and the entry's flag is null and its val is the letter.
struct described {
    int letter;       // the letter (1..255), or 0 for a name alone
    const char *name; // the entry's name, without dashes, or null for a letter alone
    int has_arg;      // no_argument, required_argument or optional_argument: the entry's, else the letter's
    int letter_arg;   // the letter's own, from the option string; has_arg for a name alone
};

// The option doc_option ("-o", "--output") names: false when it names none.
// It looks through the table: a call per doc costs the table's length.
bool describe(const char *optstring, const option *table, const char *doc_option, described &out) noexcept;

// Every option once: the letters in the order of the option string, each
// with its entry, then the entries of no letter in the table's order.
// Start with a zeroed walk; next gives false after the last.  The walk
// costs the option string and the table once, and 255 passes over the
// table at most for the letters' entries.
struct walk {
    size_t at;                 // next place in the option string, then in the table (after the letters)
    bool entries;              // the letters are done
    bool ready;                // kind holds the option string's letters
    signed char kind[256];     // a letter's kind, from its first place; -1: not a letter
    unsigned char given[32];   // letters walked (a bit each): a letter given twice counts once
    unsigned char entered[32]; // letters whose entry the table's walk has passed
};
bool next(const char *optstring, const option *table, walk &w, described &out) noexcept;

// The docs and the options, matched a block at a time with the block's
// items in a hash on the stack: each block costs one pass over the table
// and the docs, so matching n options with m docs costs (n + m) times
// n / block (m / block for the docs' side), and a table within a block
// one pass.  Without memory of its own to hold a whole table no match can
// do better than that product; block keeps the stack small.
constexpr size_t block = 64;

// A doc and the option it names, if any.
struct named {
    const optscan_doc *doc;
    bool found; // false: the doc names no option, and o is unset
    described o;
};
// Fills out with the next docs (up to block) and gives how many: 0 at the
// end of the docs.  Start with a null at; it moves past the block.
size_t name_docs(const char *optstring, const option *table, const optscan_doc *docs, size_t &at,
                 named *out) noexcept;

// An option, the walk's next, and the first two docs that name it.
struct documented {
    described o;
    const optscan_doc *first;  // null: no doc names it
    const optscan_doc *second; // null: at most one does
};
// Fills out with the walk's next options (up to block) and gives how many:
// 0 at the end of the walk.
size_t document(const char *optstring, const option *table, const optscan_doc *docs, walk &w,
                documented *out) noexcept;

// Each doc in order, with the option it names: f(const named &).
template <class F> void each_doc(const char *optstring, const option *table, const optscan_doc *docs, F f)
{
    named b[block];
    size_t at = 0;
    for (size_t n; (n = name_docs(optstring, table, docs, at, b)) != 0;)
        for (size_t i = 0; i < n; ++i)
            f(b[i]);
}

// Each option in the walk's order, with its docs: f(const documented &);
// f gives false to stop.
template <class F> void each_option(const char *optstring, const option *table, const optscan_doc *docs, F f)
{
    walk w{};
    documented b[block];
    for (size_t n; (n = document(optstring, table, docs, w, b)) != 0;)
        for (size_t i = 0; i < n; ++i)
            if (!f(b[i]))
                return;
}

// The output of the help and the completions, by fwrite alone, as the
// library's other output: the first failed write ends it, and is remembered.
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
};

} // namespace optscan::detail

#endif // OPTSCAN_HELP_H
