// SPDX-License-Identifier: MIT
// The help text and the check of the docs, from the option string and the
// table; the completions' scripts are in completion.cpp.
#include "help.h"

// C headers only: the library builds where the C runtime is all there is.
#include <string.h> // strcmp, strlen, memcpy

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

extern "C" int optscan_help(FILE *out, const char *, const option *, const optscan_doc *, int) noexcept
{
    return out != nullptr && fflush(out) == 0 ? 0 : -1;
}
