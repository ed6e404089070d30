// SPDX-License-Identifier: MIT
// $Id$
// How a diagnostic line leaves the process, with its platform differences:
// the stream's lock, the write past the stream's buffer, the console and
// UTF-8 on Windows, the locale's encoding elsewhere; and the columns a
// terminal gives a line of UTF-8.

#include "lines.h"

// C headers only: the library builds where the C runtime is all there is.
#include <limits.h> // INT_MAX: the most one write takes on Windows; MB_LEN_MAX
#include <stdint.h> // uint_least32_t: the wide table; intptr_t: a Windows handle
#include <stdio.h>  // fflush, fwrite and the stream locks
#include <wchar.h>  // wcrtomb: the locale's encoding; fputws: a wide stream on Windows

// The stream is locked while a line is written, so that other writers of
// it stay out between the pieces of a long one; a platform without stream
// locks has no threads to keep out.  Where the stream has a file below
// it, FILE_OF names it and WRITE_FILE writes to it past the stream's
// buffer, whatever buffering the stream has; a negative FILE_OF leaves the
// line to the stream, which is flushed behind it.  FILES is 0 where no
// stream has a file below it (bare metal: the stream is all there is), so
// that no code for files is left.
#if defined(_WIN32)
#include <fcntl.h> // _O_TEXT, _O_WTEXT, _O_U16TEXT, _O_U8TEXT
#include <io.h>    // _write, _get_osfhandle, _setmode
// Wide lines to a console.  Declared here as kernel32 has them: <windows.h>
// brings far more, and some of it does not compile as C++ under clang-cl
// against Wine's headers.
extern "C" __declspec(dllimport) int __stdcall GetConsoleMode(void *console, unsigned long *mode);
extern "C" __declspec(dllimport) int __stdcall WriteConsoleW(void *console, const void *text, unsigned long count,
                                                             unsigned long *written, void *reserved);
#define LOCK_STREAM(f) _lock_file(f)
#define UNLOCK_STREAM(f) _unlock_file(f)
#define FILES 1
#define FILE_OF(f) _fileno(f)
#define WRITE_FILE(fd, s, n) _write(fd, s, static_cast<unsigned>((n) < INT_MAX ? (n) : INT_MAX))
#elif defined(__unix__) || defined(__APPLE__)
#include <unistd.h> // write
#define LOCK_STREAM(f) flockfile(f)
#define UNLOCK_STREAM(f) funlockfile(f)
#define FILES 1
#define FILE_OF(f) fileno(f)
#define WRITE_FILE(fd, s, n) ::write(fd, s, n)
#else
#define LOCK_STREAM(f) ((void)(f))
#define UNLOCK_STREAM(f) ((void)(f))
#define FILES 0
#define FILE_OF(f) ((void)(f), -1)
#define WRITE_FILE(fd, s, n) ((void)(fd), (void)(s), (void)(n), -1)
#endif

[[maybe_unused]] static const char ID[] = "$Id$";

namespace optscan::detail {

// Without files, fd is never read: the line goes to the stream.
void bytes::end()
{
    flush();
    if (!FILES || fd < 0)
        fflush(stderr);
    UNLOCK_STREAM(stderr);
}

void bytes::lock()
{
    LOCK_STREAM(stderr);
    fflush(stderr);
    if (FILES)
        fd = FILE_OF(stderr);
}

void bytes::put(char c)
{
    if (len == sizeof buf)
        flush();
    buf[len++] = c;
}

void bytes::flush()
{
    write(buf, len);
    len = 0;
}

// What the file refuses, or a signal keeps from it, goes to the stream
// instead, for the rest of the line: the stream writes it when it can, or
// meets the same refusal and keeps it in its error indicator for the
// program.
void bytes::write(const char *s, size_t n)
{
    while (FILES && fd >= 0 && n > 0) {
        const auto w = WRITE_FILE(fd, s, n);
        if (w > 0) {
            s += w;
            n -= static_cast<size_t>(w);
        } else {
            fd = -1;
        }
    }
    if (n > 0)
        fwrite(s, 1, n, stderr);
}

// A letter as its characters: one unit, or on a 16-bit wchar_t the
// surrogate pair of a character beyond 0xFFFF.
line<wchar_t> &line<wchar_t>::letter(int l)
{
    wchar_t u[2];
    const size_t n = letter_units(l, u);
    return put(u, n);
}

#if defined(_WIN32)
// The runtime tells a file's translation mode only by setting another:
// _setmode returns the mode it replaces.  A runtime that names the wide
// and UTF-8 modes apart gets its own back; one that names each of them
// _O_WTEXT (Wine's) tells no call _O_U8TEXT from _O_U16TEXT (a duplicate
// of the file, _dup, starts in _O_TEXT under Wine), and gets _O_U8TEXT
// back, the one a file of text is set to: a file in _O_U16TEXT (not a
// console, which is asked first) is left in _O_U8TEXT there.  The mode
// set is _O_TEXT, which most streams have, so that theirs never changes;
// any other is put back at once.  The stream's lock keeps its other
// writers out meanwhile; a write to the same file by another stream or by
// _write from another thread in between would be translated as _O_TEXT.
form form_of(FILE *f)
{
    const int fd = _fileno(f);
    if (fd < 0)
        return form::bytes;
    const intptr_t h = _get_osfhandle(fd);
    unsigned long mode;
    if (h == -1 || h == -2)
        return form::bytes;
    if (GetConsoleMode(reinterpret_cast<void *>(h), &mode) != 0)
        return form::console;
    LOCK_STREAM(f);
    fflush(f); // what the stream holds leaves in the mode it was written for
    const int was = _setmode(fd, _O_TEXT);
    const bool wide = was != -1 && (was & (_O_WTEXT | _O_U16TEXT | _O_U8TEXT)) != 0;
    if (was != -1 && was != _O_TEXT)
        _setmode(fd, was == _O_WTEXT ? _O_U8TEXT : was);
    UNLOCK_STREAM(f);
    return wide ? form::wide : form::bytes;
}

void units::put_char(unsigned long cp)
{
    if (cp > 0xFFFF) {
        put(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
        put(static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
        put(static_cast<wchar_t>(cp));
    }
}

void units::put_utf8(const char *s, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        take(static_cast<unsigned char>(s[i]));
}

// One byte more of UTF-8: a character once its sequence is whole; a byte
// that cannot start or go on with one is '?', and what followed it is read
// again.
void units::take(unsigned char b)
{
    cut[cut_len++] = b;
    while (cut_len > 0) {
        const unsigned char lead = cut[0];
        const size_t need = lead < 0x80 ? 1 : lead < 0xC2 || lead > 0xF4 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint_least32_t cp = 0;
        size_t k = 0;
        if (need != 0 && cut_len < need) {
            size_t i = 1;
            while (i < cut_len && (cut[i] & 0xC0) == 0x80)
                ++i;
            if (i == cut_len)
                return; // the sequence may still be whole
        } else if (need != 0) {
            k = utf8_decode(cut, cut_len, cp);
        }
        if (k == 0) {
            cp = '?';
            k = 1;
        }
        put_char(cp);
        cut_len -= k;
        memmove(cut, cut + k, cut_len);
    }
}

void units::flush()
{
    LOCK_STREAM(f); // one lock more where a line holds it already
    if (fm == form::wide) {
        // The runtime writes wide characters in the stream's mode, through
        // its buffer, which end() empties.
        buf[len] = 0;
        if (len > 0 && fputws(buf, f) < 0)
            failed = true;
    } else {
        fflush(f);
        const wchar_t *s = buf;
        size_t n = len;
        void *const h = reinterpret_cast<void *>(_get_osfhandle(_fileno(f)));
        while (!failed && n > 0) {
            unsigned long w = 0;
            if (WriteConsoleW(h, s, static_cast<unsigned long>(n), &w, nullptr) == 0 || w == 0)
                failed = true; // nothing else to write it to: the console was the stream
            s += w;
            n -= w;
        }
    }
    len = 0;
    UNLOCK_STREAM(f);
}

bool units::end()
{
    // A sequence cut short: a lead byte and bytes that go on with none.
    for (; cut_len > 0; --cut_len)
        put('?');
    flush();
    if (fm == form::wide && fflush(f) != 0)
        failed = true;
    return !failed;
}

utf8_text::utf8_text(FILE *f) : f(f), fm(form_of(f)), wide(f, fm) {}

bool utf8_text::put(const char *s, size_t n)
{
    if (fm == form::bytes)
        return fwrite(s, 1, n, f) == n;
    wide.put_utf8(s, n);
    return true;
}

bool utf8_text::end()
{
    const bool written = fm == form::bytes || wide.end();
    return fflush(f) == 0 && written;
}

void line<wchar_t>::utf8(unsigned long cp)
{
    char b[4];
    size_t n;
    if (cp < 0x80) {
        b[0] = static_cast<char>(cp);
        n = 1;
    } else if (cp < 0x800) {
        b[0] = static_cast<char>(0xC0 | cp >> 6);
        b[1] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        b[0] = static_cast<char>(0xE0 | cp >> 12);
        b[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        b[2] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        b[0] = static_cast<char>(0xF0 | cp >> 18);
        b[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        b[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        b[3] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 4;
    }
    out.put(b, n);
}

line<wchar_t> &line<wchar_t>::put(wchar_t ch)
{
    if (fm != form::bytes) {
        wide.put(ch);
        return *this;
    }
    const bool is_high = ch >= 0xD800 && ch < 0xDC00, is_low = ch >= 0xDC00 && ch < 0xE000;
    if (high != 0 && is_low) {
        utf8(0x10000 + ((static_cast<unsigned long>(high) - 0xD800) << 10) + (static_cast<unsigned long>(ch) - 0xDC00));
        high = 0;
        return *this;
    }
    if (high != 0)
        utf8('?');
    high = is_high ? ch : 0;
    if (!is_high)
        utf8(is_low ? '?' : static_cast<unsigned long>(ch));
    return *this;
}

void line<wchar_t>::end()
{
    put(L'\n');
    if (fm != form::bytes)
        wide.end();
    out.end();
}
#else
utf8_text::utf8_text(FILE *f) : f(f) {}

bool utf8_text::put(const char *s, size_t n) { return fwrite(s, 1, n, f) == n; }

bool utf8_text::end() { return fflush(f) == 0; }

// A value past Unicode's range is '?' before the C library sees it: some
// encode one as bytes that are no character of UTF-8.
line<wchar_t> &line<wchar_t>::put(wchar_t ch)
{
    char b[MB_LEN_MAX];
    size_t n = wcrtomb(b, is_unicode(static_cast<unsigned long>(ch)) ? ch : L'?', &shift);
    if (n == static_cast<size_t>(-1)) {
        shift = mbstate_t{};
        b[0] = '?';
        n = 1;
    }
    out.put(b, n);
    return *this;
}

// The newline in the encoding's initial shift state, so that the next
// line starts there too.
void line<wchar_t>::end()
{
    char b[MB_LEN_MAX];
    const size_t n = wcrtomb(b, L'\0', &shift);
    if (n != static_cast<size_t>(-1) && n > 1)
        out.put(b, n - 1); // the shift sequence, without the NUL
    put(L'\n');
    out.end();
}
#endif

namespace {

// The characters of East_Asian_Width W and F, as sorted runs that neither
// overlap nor touch, each in 32 bits: its first code point, and how many
// follow it (up to 16383; a longer run takes several).  None lies below
// 0x1100, none past 0x3FFFF.  cmake/wide-table.cmake writes the rows from
// Unicode's EastAsianWidth.txt, and the suite checks them against it.
constexpr uint_least32_t span(uint_least32_t first, uint_least32_t last) { return first << 14 | (last - first); }
constexpr uint_least32_t wide_runs[] = {
    // rows: Unicode 15.0.0, East_Asian_Width W and F
    span(0x1100, 0x115F), span(0x231A, 0x231B), span(0x2329, 0x232A), span(0x23E9, 0x23EC),
    span(0x23F0, 0x23F0), span(0x23F3, 0x23F3), span(0x25FD, 0x25FE), span(0x2614, 0x2615),
    span(0x2648, 0x2653), span(0x267F, 0x267F), span(0x2693, 0x2693), span(0x26A1, 0x26A1),
    span(0x26AA, 0x26AB), span(0x26BD, 0x26BE), span(0x26C4, 0x26C5), span(0x26CE, 0x26CE),
    span(0x26D4, 0x26D4), span(0x26EA, 0x26EA), span(0x26F2, 0x26F3), span(0x26F5, 0x26F5),
    span(0x26FA, 0x26FA), span(0x26FD, 0x26FD), span(0x2705, 0x2705), span(0x270A, 0x270B),
    span(0x2728, 0x2728), span(0x274C, 0x274C), span(0x274E, 0x274E), span(0x2753, 0x2755),
    span(0x2757, 0x2757), span(0x2795, 0x2797), span(0x27B0, 0x27B0), span(0x27BF, 0x27BF),
    span(0x2B1B, 0x2B1C), span(0x2B50, 0x2B50), span(0x2B55, 0x2B55), span(0x2E80, 0x2E99),
    span(0x2E9B, 0x2EF3), span(0x2F00, 0x2FD5), span(0x2FF0, 0x2FFB), span(0x3000, 0x303E),
    span(0x3041, 0x3096), span(0x3099, 0x30FF), span(0x3105, 0x312F), span(0x3131, 0x318E),
    span(0x3190, 0x31E3), span(0x31F0, 0x321E), span(0x3220, 0x3247), span(0x3250, 0x4DBF),
    span(0x4E00, 0x8DFF), span(0x8E00, 0xA48C), span(0xA490, 0xA4C6), span(0xA960, 0xA97C),
    span(0xAC00, 0xD7A3), span(0xF900, 0xFAFF), span(0xFE10, 0xFE19), span(0xFE30, 0xFE52),
    span(0xFE54, 0xFE66), span(0xFE68, 0xFE6B), span(0xFF01, 0xFF60), span(0xFFE0, 0xFFE6),
    span(0x16FE0, 0x16FE4), span(0x16FF0, 0x16FF1), span(0x17000, 0x187F7), span(0x18800, 0x18CD5),
    span(0x18D00, 0x18D08), span(0x1AFF0, 0x1AFF3), span(0x1AFF5, 0x1AFFB), span(0x1AFFD, 0x1AFFE),
    span(0x1B000, 0x1B122), span(0x1B132, 0x1B132), span(0x1B150, 0x1B152), span(0x1B155, 0x1B155),
    span(0x1B164, 0x1B167), span(0x1B170, 0x1B2FB), span(0x1F004, 0x1F004), span(0x1F0CF, 0x1F0CF),
    span(0x1F18E, 0x1F18E), span(0x1F191, 0x1F19A), span(0x1F200, 0x1F202), span(0x1F210, 0x1F23B),
    span(0x1F240, 0x1F248), span(0x1F250, 0x1F251), span(0x1F260, 0x1F265), span(0x1F300, 0x1F320),
    span(0x1F32D, 0x1F335), span(0x1F337, 0x1F37C), span(0x1F37E, 0x1F393), span(0x1F3A0, 0x1F3CA),
    span(0x1F3CF, 0x1F3D3), span(0x1F3E0, 0x1F3F0), span(0x1F3F4, 0x1F3F4), span(0x1F3F8, 0x1F43E),
    span(0x1F440, 0x1F440), span(0x1F442, 0x1F4FC), span(0x1F4FF, 0x1F53D), span(0x1F54B, 0x1F54E),
    span(0x1F550, 0x1F567), span(0x1F57A, 0x1F57A), span(0x1F595, 0x1F596), span(0x1F5A4, 0x1F5A4),
    span(0x1F5FB, 0x1F64F), span(0x1F680, 0x1F6C5), span(0x1F6CC, 0x1F6CC), span(0x1F6D0, 0x1F6D2),
    span(0x1F6D5, 0x1F6D7), span(0x1F6DC, 0x1F6DF), span(0x1F6EB, 0x1F6EC), span(0x1F6F4, 0x1F6FC),
    span(0x1F7E0, 0x1F7EB), span(0x1F7F0, 0x1F7F0), span(0x1F90C, 0x1F93A), span(0x1F93C, 0x1F945),
    span(0x1F947, 0x1F9FF), span(0x1FA70, 0x1FA7C), span(0x1FA80, 0x1FA88), span(0x1FA90, 0x1FABD),
    span(0x1FABF, 0x1FAC5), span(0x1FACE, 0x1FADB), span(0x1FAE0, 0x1FAE8), span(0x1FAF0, 0x1FAF8),
    span(0x20000, 0x23FFF), span(0x24000, 0x27FFF), span(0x28000, 0x2BFFF), span(0x2C000, 0x2FFFD),
    span(0x30000, 0x33FFF), span(0x34000, 0x37FFF), span(0x38000, 0x3BFFF), span(0x3C000, 0x3FFFD),
    // end of the rows
};

bool is_wide(uint_least32_t cp)
{
    size_t lo = 0, hi = sizeof wide_runs / sizeof *wide_runs; // the run is in [lo, hi), if any
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const uint_least32_t first = wide_runs[mid] >> 14;
        if (cp < first)
            hi = mid;
        else if (cp - first > (wide_runs[mid] & 0x3FFF))
            lo = mid + 1;
        else
            return true;
    }
    return false;
}

} // namespace

size_t utf8_decode(const unsigned char *s, size_t n, uint_least32_t &cp)
{
    const unsigned char b = s[0];
    size_t len;
    uint_least32_t least;
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    if (b < 0xC2 || b > 0xF4)
        return 0; // a continuation byte, the lead of an overlong form, or past 0x10FFFF
    if (b < 0xE0) {
        len = 2;
        cp = b & 0x1Fu;
        least = 0x80;
    } else if (b < 0xF0) {
        len = 3;
        cp = b & 0x0Fu;
        least = 0x800;
    } else {
        len = 4;
        cp = b & 0x07u;
        least = 0x10000;
    }
    if (n < len)
        return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (s[i] & 0x3Fu);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
        return 0;
    return len;
}

size_t columns(const char *s, size_t n)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
    size_t cols = 0;
    while (n > 0) {
        uint_least32_t cp;
        size_t len = utf8_decode(p, n, cp);
        if (len == 0) {
            len = 1;
            ++cols;
        } else {
            cols += is_wide(cp) ? 2 : 1;
        }
        p += len;
        n -= len;
    }
    return cols;
}

} // namespace optscan::detail
