// SPDX-License-Identifier: MIT
// $Id$
// The lines' texts in the user's language: the text domain "optscan",
// bound to the install's locale directory by the first line that needs
// it, whichever thread writes it.  Built only with NLS (POSIX systems
// whose C library or libintl has gettext); the program's own domain, set
// by textdomain, is never touched.

#include "lines.h"

// C headers only: the library builds where the C runtime is all there is.
#include <errno.h>   // errno: a line leaves it as it was
#include <libintl.h> // bindtextdomain, dgettext
#include <sched.h>   // sched_yield: a thread waits for the binding
#include <wchar.h>   // mbrtowc: a translated text in a wide line

#ifndef OPTSCAN_LOCALEDIR
#error "OPTSCAN_LOCALEDIR: the directory the catalogs are installed in"
#endif

[[maybe_unused]] static const char ID[] = "$Id$";

namespace optscan::detail {

namespace {

constexpr char domain[] = "optscan";

// 0 until a thread starts the binding, 1 while it binds, 2 once it has:
// bindtextdomain runs once, and no thread looks a text up before it has
// run.  Atomic builtins rather than a once-flag of the C++ runtime or of
// a thread library, so that the objects still link with the C library
// alone, and a program without threads pays nothing for them.
int bound;

void bind()
{
    if (__atomic_load_n(&bound, __ATOMIC_ACQUIRE) == 2)
        return;
    int expected = 0;
    if (__atomic_compare_exchange_n(&bound, &expected, 1, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
        const int saved = errno;
        bindtextdomain(domain, OPTSCAN_LOCALEDIR);
        errno = saved;
        __atomic_store_n(&bound, 2, __ATOMIC_RELEASE);
        return;
    }
    while (__atomic_load_n(&bound, __ATOMIC_ACQUIRE) != 2)
        sched_yield(); // a binding takes a few microseconds
}

} // namespace

// dgettext gives back msgid itself when the locale's messages are C or
// POSIX, or no catalog of the language has msgid.
const char *translation(const char *msgid)
{
    bind();
    const int saved = errno;
    const char *t = dgettext(domain, msgid);
    errno = saved;
    return t != msgid ? t : nullptr;
}

namespace {

// gettext gives a text in the locale's encoding: a wide line takes it as
// the characters it encodes, each by put; a byte that starts none is '?'.
template <class Put> void decode(const char *s, size_t n, Put put)
{
    mbstate_t in{};
    while (n > 0) {
        wchar_t wc;
        size_t k = mbrtowc(&wc, s, n, &in);
        if (k == static_cast<size_t>(-1) || k == static_cast<size_t>(-2)) {
            in = mbstate_t{};
            wc = L'?';
            k = 1;
        } else if (k == 0) {
            k = 1; // a NUL, which no text holds
        }
        put(wc);
        s += k;
        n -= k;
    }
}

} // namespace

// The wide line writes the characters out again, in the same encoding.
line<wchar_t> &line<wchar_t>::text(const char *s, size_t n)
{
    decode(s, n, [this](wchar_t wc) { put(wc); });
    return *this;
}

template <> void window<wchar_t>::text(const char *s, size_t n)
{
    decode(s, n, [this](wchar_t wc) { put(wc); });
}

} // namespace optscan::detail
