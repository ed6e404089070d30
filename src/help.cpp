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
#include <string.h> // strcmp, strlen, memchr, memcpy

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

// The kind of letter c as the scan reads it, from its first place in the
// option string, or -1 when the string does not hold it.
int letter_arg(const char *optstring, int c)
{
    for (const char *p = letters(optstring); *p != '\0'; ++p) {
        if (*p == ':')
            continue;
        if (static_cast<unsigned char>(*p) == c)
            return p[1] != ':' ? no_argument : p[2] == ':' ? optional_argument : required_argument;
    }
    return -1;
}

// Whether entry i is the one of its letter: its flag is null, its val a
// letter of the option string, and no earlier entry is that letter's.
bool of_letter(const char *optstring, const option *table, size_t i)
{
    const option &e = table[i];
    if (e.flag != nullptr || e.val <= 0 || e.val > 255 || letter_arg(optstring, e.val) < 0)
        return false;
    for (size_t j = 0; j < i; ++j)
        if (table[j].flag == nullptr && table[j].val == e.val)
            return false;
    return true;
}

described of_entry(const char *optstring, const option *table, size_t i)
{
    const bool both = of_letter(optstring, table, i);
    const int letter = both ? table[i].val : 0;
    return {letter, table[i].name, table[i].has_arg, both ? letter_arg(optstring, letter) : table[i].has_arg};
}

described of_letter_alone(const char *optstring, const option *table, int c)
{
    const int kind = letter_arg(optstring, c);
    for (size_t i = 0; table != nullptr && table[i].name != nullptr; ++i)
        if (table[i].flag == nullptr && table[i].val == c)
            return {c, table[i].name, table[i].has_arg, kind};
    return {c, nullptr, kind, kind};
}

bool same(const described &a, const described &b)
{
    return a.letter != 0 ? a.letter == b.letter : b.letter == 0 && a.name == b.name;
}

} // namespace

bool describe(const char *optstring, const option *table, const char *doc_option, described &out) noexcept
{
    if (doc_option == nullptr || doc_option[0] != '-' || doc_option[1] == '\0')
        return false;
    if (doc_option[1] != '-') {
        const int c = static_cast<unsigned char>(doc_option[1]);
        if (doc_option[2] != '\0' || c == ':' || letter_arg(optstring, c) < 0)
            return false;
        out = of_letter_alone(optstring, table, c);
        return true;
    }
    const char *name = doc_option + 2;
    for (size_t i = 0; *name != '\0' && table != nullptr && table[i].name != nullptr; ++i)
        if (strcmp(table[i].name, name) == 0) {
            out = of_entry(optstring, table, i);
            return true;
        }
    return false;
}

described entry(const char *optstring, const option *table, size_t i) noexcept
{
    return of_entry(optstring, table, i);
}

bool next(const char *optstring, const option *table, walk &w, described &out) noexcept
{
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
        if (c == ':' || memchr(first, c, static_cast<size_t>(p - first)) != nullptr)
            continue;
        out = of_letter_alone(optstring, table, c);
        return true;
    }
    for (; table != nullptr && table[w.at].name != nullptr; ++w.at)
        if (!of_letter(optstring, table, w.at)) {
            out = of_entry(optstring, table, w.at++);
            return true;
        }
    return false;
}

} // namespace optscan::detail

using namespace optscan::detail;

namespace {

// An option as a doc names it, for one that has no doc: the buffer holds
// a long name of up to its size less three bytes, a longer one cut there.
// The next call may overwrite it.
char named[128];

const char *name_of(const described &o)
{
    if (o.letter != 0) {
        named[0] = '-';
        named[1] = static_cast<char>(o.letter);
        named[2] = '\0';
        return named;
    }
    size_t n = strlen(o.name);
    if (n > sizeof named - 3)
        n = sizeof named - 3;
    named[0] = named[1] = '-';
    memcpy(named + 2, o.name, n);
    named[n + 2] = '\0';
    return named;
}

} // namespace

// The options first, in the walk's order: each has exactly one doc and a
// letter and its entry agree on the argument; then each doc names one.
extern "C" const char *optscan_doc_check(const char *optstring, const option *table, const optscan_doc *docs) noexcept
{
    walk w{};
    described o;
    while (next(optstring, table, w, o)) {
        if (o.letter != 0 && o.name != nullptr && o.has_arg != o.letter_arg)
            return name_of(o);
        const optscan_doc *found = nullptr;
        for (const optscan_doc *d = docs; d != nullptr && d->option != nullptr; ++d) {
            described n;
            if (!describe(optstring, table, d->option, n) || !same(n, o))
                continue;
            if (found != nullptr)
                return d->option; // a second doc
            found = d;
        }
        if (found == nullptr)
            return name_of(o);
    }
    for (const optscan_doc *d = docs; d != nullptr && d->option != nullptr; ++d) {
        described n;
        if (!describe(optstring, table, d->option, n))
            return d->option;
    }
    return nullptr;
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

// The width 0 stands for: COLUMNS when it holds a number from 20 up.
size_t terminal_width()
{
    const char *c = getenv("COLUMNS");
    size_t n = 0;
    if (c == nullptr || *c == '\0')
        return 80;
    for (; *c >= '0' && *c <= '9'; ++c)
        n = n > INT_MAX / 10 ? INT_MAX : n * 10 + static_cast<size_t>(*c - '0');
    return *c == '\0' && n >= 20 ? n : 80;
}

// Writes text from the column at (the text column, where the synopsis
// left the line), wrapped at spaces within width columns; a word wider
// than the room stands alone.  Each newline in the text ends a line, and
// the next word starts one in the text column: no line ends in spaces.
void text(writer &w, const char *t, size_t at, size_t width)
{
    size_t col = at;
    bool first = true; // no word on the line yet
    size_t breaks = 0; // newlines of the text before the next word
    while (*t != '\0') {
        const char *gap = t;
        while (*t == ' ')
            ++t;
        if (*t == '\n') {
            ++t;
            ++breaks;
            continue;
        }
        const char *word = t;
        while (*t != '\0' && *t != ' ' && *t != '\n')
            ++t;
        if (word == t)
            break; // spaces at the end
        const size_t gap_cols = first ? 0 : static_cast<size_t>(word - gap);
        const size_t cols = columns(word, static_cast<size_t>(t - word));
        if (breaks == 0 && !first && col + gap_cols + cols > width)
            breaks = 1;
        if (breaks != 0) {
            for (; breaks != 0; --breaks)
                w.put("\n", 1);
            spaces(w, at);
            col = at;
        } else if (!first) {
            w.put(gap, gap_cols);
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
    const size_t w_cols = width > 0 ? static_cast<size_t>(width) : terminal_width();
    size_t longest = 0;
    for (const optscan_doc *d = docs; d != nullptr && d->option != nullptr; ++d) {
        described o;
        if (describe(optstring, table, d->option, o)) {
            const size_t cols = synopsis(o, *d, nullptr);
            if (cols <= short_synopsis && cols > longest)
                longest = cols;
        }
    }
    const size_t at = 2 + longest + 2; // the text column
    writer w{out, false};
    for (const optscan_doc *d = docs; d != nullptr && d->option != nullptr && !w.failed; ++d) {
        described o;
        if (!describe(optstring, table, d->option, o))
            continue;
        w.put("  ", 2);
        const size_t cols = synopsis(o, *d, &w);
        const char *t = d->text != nullptr ? d->text : "";
        while (*t == ' ')
            ++t;
        const bool has_text = *t != '\0';
        if (has_text) {
            if (cols > short_synopsis) {
                w.put("\n", 1);
                spaces(w, at);
            } else {
                spaces(w, at - 2 - cols);
            }
            text(w, d->text, at, w_cols);
        }
        w.put("\n", 1);
    }
    return fflush(out) == 0 && !w.failed ? 0 : -1;
}
