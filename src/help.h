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
bool describe(const char *optstring, const option *table, const char *doc_option, described &out) noexcept;

// The option of table entry i: its name, with its letter when it is the
// letter's entry.
described entry(const char *optstring, const option *table, size_t i) noexcept;

// Every option once: the letters in the order of the option string, each
// with its entry, then the entries of no letter in the table's order.
// Start with a zeroed walk; next gives false after the last.
struct walk {
    size_t at;    // next place in the option string, then in the table (after the letters)
    bool entries; // the letters are done
};
bool next(const char *optstring, const option *table, walk &w, described &out) noexcept;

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
