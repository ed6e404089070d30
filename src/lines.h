// SPDX-License-Identifier: MIT
// $Id$
// How a diagnostic line leaves the process: composed on the stack, written
// with the stream locked in one write of up to 256 bytes, encoded for the
// console or the locale; and the columns a line of UTF-8 takes.  Internal
// to the library: not installed.
#ifndef OPTSCAN_LINES_H
#define OPTSCAN_LINES_H

#include <stddef.h> // size_t
#include <stdint.h> // uint_least32_t: a character's value
#include <stdio.h>  // FILE: the stream text goes to
#include <string.h> // strlen, memcpy
#include <wchar.h>  // mbstate_t, wcslen, WCHAR_MAX

namespace optscan::detail {

#if defined(_WIN32)
// How a stream takes text on Windows.  A console takes UTF-16 through the
// console, whatever the stream's mode, so that every character shows
// whatever the console's code page; a file in a wide or UTF-8 translation
// mode (_O_WTEXT, _O_U16TEXT, _O_U8TEXT) takes wide characters through
// the stream (fputws), which the runtime writes as that mode writes them;
// a file in
// _O_TEXT or _O_BINARY takes UTF-8 bytes.
enum class form : unsigned char { bytes, console, wide };
form form_of(FILE *f);

// UTF-16 for a stream of the form console or wide, gathered in pieces of
// up to 256 units that keep a surrogate pair whole, each written with the
// stream locked: to a console after what the stream's buffer held, to a
// wide stream through its buffer.
// Text of UTF-8 comes in as bytes, a sequence cut between two calls
// joined again; a byte that starts no character is written as '?'.
class units {
public:
    units(FILE *f, form fm) : f(f), fm(fm) {}
    units(const units &) = delete;
    units &operator=(const units &) = delete;

    void put(wchar_t u)
    {
        if (len == sizeof buf / sizeof *buf - 1 || (len == sizeof buf / sizeof *buf - 2 && u >= 0xD800 && u < 0xDC00))
            flush();
        buf[len++] = u;
    }
    void put_char(unsigned long cp); // one character, as one unit or a pair
    void put_utf8(const char *s, size_t n);
    // Writes what is gathered, a cut sequence as '?', and empties the
    // stream's buffer; false once a write has failed.
    bool end();

private:
    void flush();
    void take(unsigned char b);

    FILE *f;
    form fm;
    bool failed = false;
    wchar_t buf[256 + 1]; // and the null that ends a piece for fputws
    size_t len = 0;
    unsigned char cut[4]; // the bytes of a sequence not yet whole
    size_t cut_len = 0;
};
#endif // _WIN32

// Text of UTF-8 for a stream the program gives (the help, the
// completions), through the stream's buffer; on Windows in the form the
// stream takes (form_of).
class utf8_text {
public:
    explicit utf8_text(FILE *f);
    utf8_text(const utf8_text &) = delete;
    utf8_text &operator=(const utf8_text &) = delete;

    bool put(const char *s, size_t n); // false when a write failed
    // Writes what is left and flushes the stream: false when that failed.
    bool end();

private:
    FILE *f;
#if defined(_WIN32)
    form fm;
    units wide;
#endif
};

// Whether a value is a character's, 0 to 0x10FFFF; a negative one comes
// here as one past the last.
constexpr bool is_unicode(unsigned long v) { return v <= 0x10FFFF; }

// The bytes of one diagnostic line, composed on the stack and written
// whole with one write of its own to the stream's file, so that lines of
// several threads or processes never interleave; a longer line goes out in
// pieces with the stream locked.  What the program left in the stream's
// buffer goes out first, and the whole line has left the process when
// end() returns, so that a program that ends at once afterwards loses
// none of it.
class bytes {
public:
    // A line locks the stream and empties its buffer before its first byte.
    bytes() { lock(); }
    bytes(const bytes &) = delete;
    bytes &operator=(const bytes &) = delete;

    void put(const char *s, size_t n)
    {
        if (n > sizeof buf - len) {
            flush();
            if (n > sizeof buf) {
                write(s, n);
                return;
            }
        }
        memcpy(buf + len, s, n);
        len += n;
    }
    // A narrow line composed into it, one byte at a time: out of line, one
    // copy for every place that composes a line.
    void put(char c);
    void letter(int l) { put(static_cast<char>(l)); }
    // A translated text, in the locale's multibyte encoding.
    void text(const char *s, size_t n) { put(s, n); }
    // Writes what is left of the line, which ends with its newline.
    void end();

private:
    void lock();
    void flush();
    void write(const char *s, size_t n);

    size_t len = 0; // at offset 0, which the shortest loads and stores reach
    int fd;         // the stream's file; -1: the stream itself
    char buf[256];
};

// The units of a letter as the scan reads it: a character's value, one
// unit, or where wchar_t has 16 bits a surrogate pair beyond 0xFFFF; any
// other value is no character, and '?'.  Returns how many.
inline size_t letter_units(int l, wchar_t (&u)[2])
{
    if (!is_unicode(static_cast<unsigned long>(l))) {
        u[0] = L'?';
        return 1;
    }
    if (WCHAR_MAX <= 0xFFFF && l > 0xFFFF) {
        const int v = l - 0x10000;
        u[0] = static_cast<wchar_t>(0xD800 + (v >> 10));
        u[1] = static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
        return 2;
    }
    u[0] = static_cast<wchar_t>(l);
    return 1;
}

// A line's units from `from` on, as many as size, into buf, while len
// counts them all: a line into a program's buffer of a given size.
template <class Char> struct window {
    Char *buf;
    size_t from, size, len;
    void put(Char u)
    {
        if (len >= from && len - from < size)
            buf[len - from] = u;
        ++len;
    }
    void letter(int l);
    // A translated text, in the locale's multibyte encoding.
    void text(const char *s, size_t n);
};
template <> inline void window<char>::letter(int l) { put(static_cast<char>(l)); }
template <> inline void window<char>::text(const char *s, size_t n)
{
    while (n-- > 0)
        put(*s++);
}
template <> void window<wchar_t>::text(const char *s, size_t n); // its characters, as a wide line
template <> inline void window<wchar_t>::letter(int l)
{
    wchar_t u[2];
    const size_t n = letter_units(l, u);
    for (size_t i = 0; i < n; ++i)
        put(u[i]);
}

// One diagnostic line of a scan over Char: the program's name, the text,
// the option as written.  The texts of the lines are ASCII, put as
// const char *; names and letters come in the vector's own characters.
template <class Char> class line;

// Bytes go out as they are, but to a stream that takes UTF-16 on Windows.
// The stream is locked from the line's start (bytes) to its end.
template <> class line<char> {
public:
    // A program that gave no name (a null argv[0]) gets the line without
    // one, rather than a made-up name.
    explicit line(const char *prog)
    {
        if (prog != nullptr)
            put(prog).put(": ");
    }
    line &put(const char *s) { return put(s, strlen(s)); }
    line &put(char ch)
    {
#if defined(_WIN32)
        if (fm != form::bytes) {
            wide.put_utf8(&ch, 1);
            return *this;
        }
#endif
        out.put(ch); // a line is composed a byte at a time
        return *this;
    }
    line &put(const char *s, size_t n)
    {
#if defined(_WIN32)
        if (fm != form::bytes) {
            wide.put_utf8(s, n);
            return *this;
        }
#endif
        out.put(s, n);
        return *this;
    }
    line &letter(int l) { return put(static_cast<char>(l)); }
    // A translated text, in the locale's multibyte encoding.
    line &text(const char *s, size_t n) { return put(s, n); }
    void end()
    {
        put('\n');
#if defined(_WIN32)
        if (fm != form::bytes)
            wide.end();
#endif
        out.end();
    }

private:
    bytes out;
#if defined(_WIN32)
    // Bytes go to a console or a wide stream as the UTF-8 they are taken
    // for, as UTF-16.
    form fm = form_of(stderr);
    units wide{stderr, fm};
#endif
};

// Wide characters go out encoded: on Windows as UTF-16 to a stream that
// takes it (form_of), else as UTF-8; elsewhere in the locale's multibyte
// encoding.  A character the encoding cannot hold is written
// as '?', and so is half of a surrogate pair on its own, and a unit that
// is no character.
template <> class line<wchar_t> {
public:
    explicit line(const wchar_t *prog)
    {
        if (prog != nullptr)
            put(prog).put(": ");
    }
    line &put(const char *ascii)
    {
        while (*ascii != '\0')
            put(static_cast<wchar_t>(*ascii++));
        return *this;
    }
    line &put(char ascii) { return put(static_cast<wchar_t>(ascii)); }
    line &put(const wchar_t *s) { return put(s, wcslen(s)); }
    line &put(const wchar_t *s, size_t n)
    {
        while (n-- > 0)
            put(*s++);
        return *this;
    }
    // A letter as the scan reads it: a character's value, whatever units
    // it takes in a wchar_t; any other value is no character, and '?'.
    line &letter(int l);
    line &put(wchar_t ch);
    // A translated text, in the locale's multibyte encoding, as its
    // characters; a byte that starts none is '?'.
    line &text(const char *s, size_t n);
    void end();

private:
#if defined(_WIN32)
    // A stream that takes UTF-16 takes the line as it is; for UTF-8 a high
    // surrogate waits for its partner, with which it is one character.
    void utf8(unsigned long cp);
    form fm = form_of(stderr);
    units wide{stderr, fm};
    wchar_t high = 0;
#else
    mbstate_t shift{};
#endif
    bytes out;
};

// Whether the lines' texts are looked up in the text domain "optscan":
// only a build with NLS has the code for it.
#if defined(OPTSCAN_WITH_NLS)
constexpr bool nls = true;
// The translation of msgid for the locale's messages, or null where there
// is none (the C locale, no catalog for the language): the line is then
// the one written without NLS.  The first call binds the domain to the
// install's locale directory, once for all threads.
const char *translation(const char *msgid);
#else
constexpr bool nls = false;
constexpr const char *translation(const char *) { return nullptr; }
#endif

// Writes the translated text t, a C format string, into l (a line, or
// anything with its text()), with its holes filled by hole(l, i), i
// counting from 0: "%s" is the next argument, "%N$s" the Nth (N from 1 to
// 9), for a language that needs another order; "%%" is a percent sign.
// Anything else after '%' stays as written.
template <class Line, class Hole> void fill(Line &l, const char *t, Hole hole)
{
    unsigned next = 0;
    for (;;) {
        size_t n = 0;
        while (t[n] != '\0' && t[n] != '%')
            ++n;
        l.text(t, n);
        t += n;
        if (*t == '\0')
            return;
        const char *at = t++; // the '%'
        unsigned i = next;
        if (*t >= '1' && *t <= '9' && t[1] == '$') {
            i = static_cast<unsigned>(*t - '1');
            t += 2;
        }
        if (*t == 's') {
            hole(l, i);
            next = i + 1;
            ++t;
        } else if (*t == '%' && t == at + 1) {
            l.text(t++, 1);
        } else {
            l.text(at, static_cast<size_t>(t - at));
        }
    }
}

// The columns a terminal gives the n bytes of UTF-8 at s: one a
// character, two for an East Asian wide or fullwidth one (East_Asian_Width
// W or F); a combining mark counts as any other.  A byte that starts no
// valid character counts one.
size_t columns(const char *s, size_t n);

// The length of the character of UTF-8 that starts the n > 0 bytes at s,
// and in cp its value; 0 when none does: a byte that no character starts
// with, an overlong form, a surrogate, a value past 0x10FFFF, or a
// sequence cut short.
size_t utf8_decode(const unsigned char *s, size_t n, uint_least32_t &cp);

} // namespace optscan::detail

#endif // OPTSCAN_LINES_H
