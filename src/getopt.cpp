// SPDX-License-Identifier: MIT
// $Id$
// The option scanner: one letter or one long option per call, the
// look-ahead for separated arguments, and the three orderings of operands,
// on a scan state of the caller's; one scan for char and wchar_t elements.

// The library's own source: the header exports its names from a DLL, and
// leaves out the C++ objects, which need a C++ library.
#ifndef OPTSCAN_BUILDING
#define OPTSCAN_BUILDING
#endif
#include "getopt.h"
#include "lines.h"

// C headers only: the library builds where the C runtime is all there is.
#include <limits.h> // INT_MAX: the 1.0 scan state's offset
#include <stddef.h> // size_t; offsetof: the 1.1 layout
#include <stdint.h> // uintptr_t: the tag on the vector of a scan that passes options on
#include <stdlib.h> // getenv: POSIXLY_CORRECT
#include <string.h> // strcspn, memcpy, memmove
#include <wchar.h>  // WCHAR_MAX: a letter of two units

// Code layout hints only; a compiler without them loses nothing else.  A
// build for size (-Os) leaves what to inline to the compiler, but for the
// helpers whose calls take more code than their bodies (TINY), and hands
// the helpers out of line the call itself rather than a copy (see passed).
#if defined(__OPTIMIZE_SIZE__)
#define FOR_SIZE 1
#else
#define FOR_SIZE 0
#endif
#if defined(__GNUC__)
#if FOR_SIZE
#define INLINE inline
#else
#define INLINE [[gnu::always_inline]] inline
#endif
#define NOINLINE [[gnu::noinline]]
#define COLD [[gnu::noinline, gnu::cold]]
#define TINY [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define INLINE __forceinline
#define NOINLINE __declspec(noinline)
#define COLD __declspec(noinline)
#define TINY __forceinline
#else
#define INLINE inline
#define NOINLINE
#define COLD
#define TINY inline
#endif

// A pointer that threads may write at the same time, all with the same
// value, while others read it: relaxed atomic loads and stores, which are
// plain ones where pointers are lock-free.  A compiler with neither builtin
// serves no threads here.
#if defined(__GNUC__) || defined(__clang__)
#define LOAD_SHARED(p) __atomic_load_n(&(p), __ATOMIC_RELAXED)
#define STORE_SHARED(p, v) __atomic_store_n(&(p), (v), __ATOMIC_RELAXED)
#elif defined(_MSC_VER)
#include <intrin.h> // _InterlockedCompareExchangePointer, _InterlockedExchangePointer
#define LOAD_SHARED(p)                                                                                               \
    reinterpret_cast<decltype(p)>(_InterlockedCompareExchangePointer(reinterpret_cast<void *volatile *>(&(p)), nullptr, \
                                                                     nullptr))
#define STORE_SHARED(p, v)                                                                                           \
    ((void)_InterlockedExchangePointer(reinterpret_cast<void *volatile *>(&(p)), reinterpret_cast<void *>(v)))
#else
#define LOAD_SHARED(p) (p)
#define STORE_SHARED(p, v) ((void)((p) = (v)))
#endif

// The smaller of two values, the first when they are equal.
template <class T> static constexpr const T &least(const T &a, const T &b) { return b < a ? b : a; }

[[maybe_unused]] static const char ID[] = "$Id$";

namespace {

using optscan::detail::line;        // a diagnostic line, written out whole
using optscan::detail::fill;        // a translated text with its holes filled
using optscan::detail::nls;         // whether the lines' texts are looked up in the catalogs
using optscan::detail::translation; // a text in the locale's language, or null
using optscan::detail::utf8_decode; // a name's characters, for the suggestion

// What differs between the character types: the state, the table, and the
// letter (a byte; a code unit; a surrogate pair as one letter where wchar_t
// has 16 bits).
template <class Char> struct chars;
template <> struct chars<char> {
    using state = optscan_state;
    using table = ::option;
    static const char *empty() { return ""; } // the option string a null one stands for
    template <class R> static auto &prog(R &r) { return r.prog; }
    template <class R> static auto &element(R &r) { return r.element; }
    template <class R> static auto &entries(R &r) { return r.table; }
    // A report's pointers: those of this type, and null for the other.
    static void point(optscan_report &r, const char *prog, const char *element, const table *t)
    {
        r.prog = prog;
        r.element = element;
        r.table = t;
        r.wprog = nullptr;
        r.welement = nullptr;
        r.wtable = nullptr;
    }
    static constexpr int none = -1;            // no byte gives it
    // The letter at e[at], as its value, and how many units it takes.
    static int letter(const char *e, size_t at, size_t &width)
    {
        width = 1;
        return static_cast<unsigned char>(e[at]);
    }
};
template <> struct chars<wchar_t> {
    using state = optscan_wstate;
    using table = optscan_woption;
    static const wchar_t *empty() { return L""; }
    template <class R> static auto &prog(R &r) { return r.wprog; }
    template <class R> static auto &element(R &r) { return r.welement; }
    template <class R> static auto &entries(R &r) { return r.wtable; }
    static void point(optscan_report &r, const wchar_t *prog, const wchar_t *element, const table *t)
    {
        r.prog = nullptr;
        r.element = nullptr;
        r.table = nullptr;
        r.wprog = prog;
        r.welement = element;
        r.wtable = t;
    }
    // A unit that is no character (negative, or past 0x10FFFF, where
    // wchar_t has 32 bits) is none, never a letter: its own value could
    // meet -1, or a letter's.
    static constexpr int none = -1;
    static int letter(const wchar_t *e, size_t at, size_t &width)
    {
        width = 1;
        const wchar_t u = e[at];
        if (WCHAR_MAX <= 0xFFFF && u >= 0xD800 && u < 0xDC00 && e[at + 1] >= 0xDC00 && e[at + 1] < 0xE000) {
            width = 2;
            return 0x10000 + ((static_cast<int>(u) - 0xD800) << 10) + (static_cast<int>(e[at + 1]) - 0xDC00);
        }
        return optscan::detail::is_unicode(static_cast<unsigned long>(u)) ? static_cast<int>(u) : none;
    }
};
template <class Char> using state_of = typename chars<Char>::state;
template <class Char> using table_of = typename chars<Char>::table;

// The scan in progress, inside a state.
template <class Char> using scan_state = decltype(state_of<Char>::private_);

// Programs built against 1.1 hold states of that layout: the size and the
// public fields must stay where they were.
struct state_1_1 {
    char *optarg;
    int optind, opterr, optopt, optreset;
    struct {
        char **prev_argv;
        int prev_argc, argv_index, argv_index2, opt_offset, dashdash, dashdash2, nonopt;
    } private_;
};
static_assert(sizeof(optscan_state) == sizeof(state_1_1) && alignof(optscan_state) == alignof(state_1_1),
              "a state keeps the size of 1.1's");
static_assert(offsetof(optscan_state, optind) == offsetof(state_1_1, optind) &&
                  offsetof(optscan_state, optreset) == offsetof(state_1_1, optreset) &&
                  offsetof(optscan_state, private_) == offsetof(state_1_1, private_),
              "the public fields stay where 1.1 has them");
// One scan for both: a wide state keeps the narrow one's layout.
static_assert(sizeof(optscan_wstate) == sizeof(optscan_state) &&
                  offsetof(optscan_wstate, private_) == offsetof(optscan_state, private_),
              "the wide state has the fields of the narrow one");

// The ordering of operands, fixed once per scan (undecided: not yet).
enum : int { undecided, in_order, stop, permute };

// The vector ends at argv[argc], not at an earlier null element: known once
// a call needed its end.
enum : int { ends_at_argc = 4 };

// The scan passes unknown options on, or did since it started: each of its
// calls takes the path out of line (see restart), however its flags change.
enum : int { passing = 8 };

// mode holds the ordering in its low bits, where the vector ends and
// whether the scan passes options on above them, and the scan flags above
// all three: a state has no other room.  The reset clears the scan's bits
// and keeps the flags.
constexpr int ordering_bits = 3, scan_bits = ordering_bits | ends_at_argc, flag_shift = 4;
constexpr int known_flags = OPTSCAN_EXACT_NAMES | OPTSCAN_PASS_UNKNOWN;
static_assert(permute <= ordering_bits && (scan_bits | passing) < 1 << flag_shift &&
                  (INT_MAX >> flag_shift) >= known_flags,
              "mode holds all four");

// What restart hands back when pass is to read the element after all.
constexpr int go_on = INT_MIN;

// dashdash: the scan met the marker, or only a look-ahead passed it.
enum : int { marker_met = 1, marker_passed = 2 };

// Everything one call carries: the state, the caller's arguments, and the
// table entry matched, on its way out.
template <class Char> struct call {
    state_of<Char> &st; // optarg, optopt and opterr are read and written in place
    // The scan's own part of the state: found from st, so that a call
    // carries one register less.
    scan_state<Char> &s() const { return st.private_; }
    int argc;
    Char **argv;
    const Char *optstring;
    const table_of<Char> *table; // may be null: no name matches
    bool long_only;              // "-name" may be a long option too
    const table_of<Char> *entry;
};

// A long name as the call found it in the table: the entry, or none; when
// several entries begin with the written name and differ, it is ambiguous.
struct found {
    int index; // -1: no single entry
    bool ambiguous;
};

// What a call makes of an option element, as pass will read it.
struct reading {
    bool passed_on;   // the whole element goes on as an operand
    bool looks_ahead; // the call's option takes a separated argument
};

// In the order of one call, below: the reset rule, the elements passed on,
// the pass, the letter, the look-ahead, the element advance, the rotation;
// then the long option (its match, the single-dash rule, the diagnostics
// and the suggestion).  Long is false for getopt: its calls never reach
// the long-option code, so a program that links only getopt leaves that
// code out.
template <class Char, bool Long> INLINE int run(call<Char> &c, int *longindex);
template <class Char, bool Long> NOINLINE int restart(const call<Char> &c);
template <class Char> INLINE void reset(scan_state<Char> &s, Char **argv, int argc);
template <class Char, bool Long> int pass_unknown(const call<Char> &c);
template <class Char, bool Long> reading read(const call<Char> &c, const Char *e, size_t at);
template <class Char, bool Long> void stop_ahead(const call<Char> &c);
template <class Char, bool Long> INLINE int pass(call<Char> &c);
template <class Char, bool Long> COLD int report_letter(const call<Char> &c, int kind, int letter);
template <class Char, bool Long>
COLD void report(const call<Char> &c, int i, int kind, size_t start, size_t end, int fact);
template <class Char, bool Long>
INLINE void record(const call<Char> &c, int i, int kind, size_t start, size_t end, int fact);
template <class Char> const Char *lookup(const Char *optstring, int letter);
TINY const char *lookup(const char *optstring, int letter);
template <class Char> INLINE Char *look_ahead(const call<Char> &c);
template <class Char> INLINE void increment_index(const call<Char> &c);
template <class Char> NOINLINE int permute_argv_once(const call<Char> &c);
template <class Char> bool long_option(call<Char> &c, const Char *e, int &result);
template <class Char> bool exact_names(const call<Char> &c);
template <class Char> int long_result(call<Char> &c, int dashes, size_t len, const found &m);
size_t name_length(const char *name);
size_t name_length(const wchar_t *name);
template <class Char> INLINE found match(const table_of<Char> *table, const Char *name, size_t len, bool exact);
template <class Char> int suggested(const call<Char> &c, const optscan_report &r);
template <class Char> const Char *completion(const table_of<Char> *table, const Char *name, size_t len);
template <class Char> const Char *suggestion(const table_of<Char> *table, const Char *name, size_t len);
size_t characters(const char *s, size_t n, uint_least32_t *out);
size_t characters(const wchar_t *s, size_t n, uint_least32_t *out);
int distance(const uint_least32_t *a, size_t n, const uint_least32_t *b, size_t m, int most);
template <bool Long> const char *text(const optscan_report &r);
template <class Char, bool Long, class Out> void compose(Out &out, const optscan_report &r);
template <class Char, bool Long, class Out> INLINE void hole(Out &out, const optscan_report &r, bool first);
template <class Char> int candidate(const optscan_report &r, int after);

// The call as a helper out of line gets it: a copy, made on the way there,
// so that the call's own fields stay in registers on the common path
// instead of being stored on every call for the rare one that needs them.
// Built for size, the call itself: one struct in memory, and no copies.
#if FOR_SIZE
template <class Char> const call<Char> &passed(const call<Char> &c) { return c; }
#else
template <class Char> call<Char> passed(const call<Char> &c) { return c; }
#endif

// The element at index i, where the vector ends at argv[argc] or at an
// earlier null element: null past either.  The scan reads the elements in
// order, so it meets a null element before anything behind it.
template <class Char> INLINE Char *elem(const call<Char> &c, int i) { return i < c.argc ? c.argv[i] : nullptr; }

// The index of the end of the vector, from an index i at or before it.  It
// is looked for only when a call needs it, and kept once found at
// argv[argc], so that only a vector that ends early at a null element pays
// for walking to it again.
template <class Char> int end_from(const call<Char> &c, int i)
{
    if ((c.s().mode & ends_at_argc) != 0)
        return c.argc;
    while (elem(c, i) != nullptr)
        ++i;
    if (i == c.argc)
        c.s().mode |= ends_at_argc;
    return i;
}

// Byte by byte: a program that needs no other string comparison then links
// none.
template <class Char> TINY bool is_marker(const Char *e) { return e[0] == '-' && e[1] == '-' && e[2] == '\0'; }

// The ordering of the whole scan, decided when it first matters and then
// kept, so that a later call with another option string, or a change of
// POSIXLY_CORRECT, cannot hand out an element a second time.  Only asked
// for when an operand matters, since it reads the environment.
template <class Char> int decide_mode(const Char *optstring)
{
    if (optstring[0] == '-')
        return in_order;
    return optstring[0] == '+' || getenv("POSIXLY_CORRECT") != nullptr ? stop : permute;
}

template <class Char> NOINLINE int mode(const call<Char> &c)
{
    int m = c.s().mode & ordering_bits;
    if (m == undecided) {
        m = decide_mode(c.optstring);
        c.s().mode |= m;
    }
    return m;
}

// One call on the state st.  A new scan starts on another vector or
// another count, and only then; the option string plays no part.
// optreset asks for one as well, and any call that sees it clears it.
// Inline, so that each public function works on its state in place.
template <class Char, bool Long> INLINE int run(call<Char> &c, int *longindex)
{
    state_of<Char> &st = c.st;
    scan_state<Char> &s = c.s();
    int result = go_on;
    if (c.optstring == nullptr) // before restart, which hands the call on as it is
        c.optstring = chars<Char>::empty();
    if (st.optreset != 0 || c.argv != s.prev_argv || c.argc != s.prev_argc)
        result = restart<Char, Long>(passed(c));
    if (result == go_on)
        result = pass<Char, Long>(c);
    // With no element, not even argv[0] is there to read, and optind is 0.
    if (result != -1)
        st.optind = s.argv_index;
    else if (c.argc <= 0 || c.argv == nullptr)
        st.optind = 0;
    else
        st.optind = end_from(passed(c), s.argv_index) - s.nonopt;
    if (c.entry != nullptr && longindex != nullptr)
        *longindex = static_cast<int>(c.entry - c.table);
    return result;
}

// The vector of a scan that passes options on, as the state holds it: its
// lowest bit flipped, which that of a vector's address never is, so that
// no call's vector equals it and every call of the scan comes to restart.
template <class Char> Char **tagged(Char **argv)
{
    static_assert(alignof(Char *) >= 2, "a vector's address has its lowest bit clear");
    return reinterpret_cast<Char **>(reinterpret_cast<uintptr_t>(argv) ^ 1);
}

// How a scan that passes options on reads its elements (pass_unknown), for
// each kind of call: set by set_flags along with the flag, and before it,
// so that a program that never sets the flag links none of that code.
template <class Char, bool Long> struct passer {
    using reader = int (*)(const call<Char> &c);
    static reader fn;
    static reader get() { return LOAD_SHARED(fn); }
    static void set()
    {
        const reader pass_on = &pass_unknown<Char, Long>;
        STORE_SHARED(fn, pass_on);
    }
};
template <class Char, bool Long> typename passer<Char, Long>::reader passer<Char, Long>::fn = nullptr;

// The calls the common path leaves: the first of a new scan, and every call
// of a scan that passes options on, which reads its elements first.
template <class Char, bool Long> NOINLINE int restart(const call<Char> &c)
{
    scan_state<Char> &s = c.s();
    Char **const scanned = (s.mode & passing) != 0 ? tagged(s.prev_argv) : s.prev_argv;
    if (c.st.optreset != 0 || c.argv != scanned || c.argc != s.prev_argc) {
        c.st.optreset = 0;
        reset(s, c.argv, c.argc);
    }
    if ((s.mode & passing) == 0)
        return go_on;
    const auto pass_on = passer<Char, Long>::get();
    if (pass_on == nullptr)
        return go_on;
    return pass_on(c);
}

// The vector is tested here, once per scan.  A null argv[0] is only a
// missing name: the elements behind it are scanned all the same, as
// programs that build a vector of their own expect.  A null vector has no
// element to read: its scan stands past the end from the start, and so
// does that of a count below 1.
template <class Char> INLINE void reset(scan_state<Char> &s, Char **argv, int argc)
{
    s.prev_argv = argv;
    s.prev_argc = argc;
    s.argv_index = argv != nullptr ? 1 : INT_MAX;
    s.argv_index2 = 1;
    s.opt_offset = 1;
    s.dashdash = 0;
    s.mode &= ~(scan_bits | passing); // undecided, the end not found, the flags kept
    s.nonopt = 0;
    if ((s.mode >> flag_shift & OPTSCAN_PASS_UNKNOWN) != 0) {
        s.mode |= passing;
        s.prev_argv = tagged(argv);
    }
}

// A scan that passes unknown options on reads the element at the scan
// position here, before pass, at every call: what it passes on is an
// operand of the ordering from then on (handed back, where the scan stops,
// or set aside), so that pass never reads it; in stop mode a look-ahead
// must not pass one (stop_ahead).  Permute mode sets aside elements that
// begin with '-' now: the scan ends where the set-aside ones start, and
// stays ended, as it does where stop mode stopped at one, whatever a later
// call's option string would make of them.  Stop mode reads an element as
// ever when an earlier look-ahead took an argument behind it, which only
// another option string or flags than that look-ahead's bring about: the
// scan must not end in front of an element already used.
template <class Char, bool Long> int pass_unknown(const call<Char> &c)
{
    scan_state<Char> &s = c.s();
    c.st.optarg = nullptr;
    for (;;) {
        Char *const e = elem(c, s.argv_index);
        if (e == nullptr)
            return go_on;
        if (s.nonopt > 0 && (s.mode & ordering_bits) == permute &&
            s.argv_index >= end_from(c, s.argv_index) - s.nonopt) {
            s.dashdash = marker_met;
            return -1;
        }
        if (e[0] != '-' || e[1] == '\0' || s.dashdash == marker_met) {
            // An operand: pass hands it back or stops at it; a run set aside
            // here brings the next element here too.
            if (mode(c) != permute)
                return go_on;
            if (permute_argv_once(c) != 0)
                return -1;
            continue;
        }
        if (is_marker(e))
            return go_on;
        const reading r = read<Char, Long>(c, e, s.opt_offset);
        if (!r.passed_on) {
            if (r.looks_ahead)
                stop_ahead<Char, Long>(c);
            return go_on;
        }
        const int m = mode(c);
        if (m == in_order) {
            c.st.optarg = e;
            increment_index(c);
            return 1;
        }
        if (m == stop) {
            // The taken arguments are the elements up to argv_index2 that
            // do not begin with '-'.
            for (int i = s.argv_index + 1; i <= s.argv_index2; ++i) {
                const Char *a = elem(c, i);
                if (a != nullptr && a[0] != '-')
                    return go_on;
            }
            s.nonopt = end_from(c, s.argv_index) - s.argv_index;
            s.dashdash = marker_met;
            return -1;
        }
        if (permute_argv_once(c) != 0)
            return -1;
    }
}

// What the call makes of the option element e, from its letter at `at`
// (1 at its start), by the rules pass and long_option read it by.  Passed
// on, with the flag, is an unknown long name that is not ambiguous, or a
// letter element with an unknown letter among those the scan would hand
// out: up to the first that takes an argument, which takes the rest.  An
// element already begun goes on as letters: an unknown one among them is
// reported, as ever.
template <class Char, bool Long> reading read(const call<Char> &c, const Char *e, size_t at)
{
    const bool pass_on = (c.s().mode >> flag_shift & OPTSCAN_PASS_UNKNOWN) != 0;
    size_t width;
    if (Long && at == 1 && (e[1] == '-' || c.long_only)) {
        const int dashes = e[1] == '-' ? 2 : 1;
        const size_t len = name_length(e + dashes);
        const found m = match(c.table, e + dashes, len, exact_names(c));
        if (dashes == 2 || m.index >= 0 || lookup(c.optstring, chars<Char>::letter(e, 1, width)) == nullptr) {
            if (m.index < 0)
                return {pass_on && !m.ambiguous, false};
            return {false, c.table[m.index].has_arg == required_argument && e[dashes + len] != '='};
        }
    }
    for (size_t i = at;; i += width) {
        const Char *place = lookup(c.optstring, chars<Char>::letter(e, i, width));
        if (place == nullptr)
            return {pass_on && at == 1, false};
        const bool more = e[i + width] != '\0';
        if (place[width] == ':')
            return {false, i == at && !more && place[width + 1] != ':'};
        if (!more || at != 1)
            return {false, false};
    }
}

// In stop mode the look-ahead stops at an element the call passes on, as
// at an operand that begins with '-': the scan ends there, and an argument
// behind it would be used twice.  It walks as look_ahead does, from where
// the latest one stopped, over option elements; look_ahead then finds
// argv_index2 on that element and stays there for the rest of the scan.
// Behind the marker, or once stuck, look_ahead decides alone.
template <class Char, bool Long> void stop_ahead(const call<Char> &c)
{
    scan_state<Char> &s = c.s();
    int i = s.argv_index2 < s.argv_index ? s.argv_index : s.argv_index2;
    const Char *e = elem(c, i);
    if (e == nullptr || (i > s.argv_index && e[0] == '-') || s.dashdash != 0)
        return;
    while ((e = elem(c, ++i)) != nullptr && e[0] == '-' && e[1] != '\0' && !is_marker(e))
        if (read<Char, Long>(c, e, 1).passed_on) {
            if (mode(c) == stop)
                s.argv_index2 = i;
            return;
        }
}

// One call from the start of a pass to its result.  The look-ahead, the
// rotation, the environment and the long names are kept out of line: most
// calls return a letter, and they should not pay in registers for the rest.
template <class Char, bool Long> INLINE int pass(call<Char> &c)
{
    scan_state<Char> &s = c.s();
    Char *e;
    c.st.optarg = nullptr;
    for (;;) {
        e = elem(c, s.argv_index);
        if (e == nullptr)
            return -1;
        if (e[0] == '-' && e[1] != '\0' && s.dashdash != marker_met) {
            if (!is_marker(e))
                break; // an option element
            s.dashdash = marker_met;
            increment_index(c);
            continue;
        }
        const int m = mode(passed(c));
        if (m == in_order) {
            c.st.optarg = e;
            increment_index(c);
            return 1;
        }
        if (m == stop) {
            s.nonopt = end_from(passed(c), s.argv_index) - s.argv_index;
            return -1;
        }
        if (permute_argv_once(passed(c)) != 0)
            return -1;
    }

    // An element is read as a long name only from its start: one already
    // begun as letters goes on as letters, whichever function is called.
    if constexpr (Long) {
        int result;
        if (s.opt_offset == 1 && long_option(c, e, result))
            return result;
    }

    const size_t at = s.opt_offset;
    size_t width; // units of the letter
    const int letter = chars<Char>::letter(e, at, width);
    const Char *place = lookup(c.optstring, letter); // the letter in the option string
    if (place == nullptr)
        return report_letter<Char, Long>(passed(c), OPTSCAN_UNKNOWN_LETTER, letter);
    const bool more = e[at + width] != '\0'; // the element goes on after the letter
    if (place[width] != ':') {
        if (more)
            s.opt_offset = at + width;
        else
            increment_index(c);
        return letter;
    }
    const bool required = place[width + 1] != ':';
    Char *const arg = more ? e + at + width : required ? look_ahead(c) : nullptr;
    if (arg == nullptr && required)
        return report_letter<Char, Long>(passed(c), OPTSCAN_LETTER_NEEDS_ARGUMENT, letter);
    increment_index(c);
    c.st.optarg = arg;
    return letter;
}

// The report of the last problem, which the library alone writes: one for
// each thread where the platform has threads, one for the program on bare
// metal, which has none.  MinGW-w64's GCC would emulate thread_local with
// libgcc's help; there the image's own block of thread-local data holds
// it, which the loader copies for each thread, and the C runtime's
// _tls_index finds that copy among the thread's blocks.
#define NO_REPORT {0, 0, 0, 0, 0, 0, 0, -1, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}
#if defined(_WIN32) && defined(__GNUC__) && !defined(__clang__)
} // namespace
extern "C" unsigned long _tls_index;
extern "C" char _tls_start; // where the image's thread-local data starts
namespace {
[[gnu::section(".tls$OPTSCAN")]] optscan_report last_template = NO_REPORT;
optscan_report &thread_report()
{
    char **blocks; // the thread's blocks, as its thread environment block lists them
#ifdef _WIN64
    __asm__("movq %%gs:0x58, %0" : "=r"(blocks));
#else
    __asm__("movl %%fs:0x2c, %0" : "=r"(blocks));
#endif
    return *reinterpret_cast<optscan_report *>(blocks[_tls_index] +
                                               (reinterpret_cast<char *>(&last_template) - &_tls_start));
}
#else
#if defined(_WIN32) || defined(__unix__) || defined(__APPLE__)
thread_local
#endif
    optscan_report last = NO_REPORT;
optscan_report &thread_report() { return last; }
#endif

// A problem with the option that takes units start to end of the element at
// the scan position: its report, and its line unless opterr is 0.  fact is
// the letter of a letter's problem, else the entry matched or -1.  i is
// the index of the element the call read, the scan position as the call
// found it: it stands there when the call leaves it, even past a missing
// argument, since the vector moves only ahead of an element being read.
template <class Char, bool Long>
INLINE void record(const call<Char> &c, int i, int kind, size_t start, size_t end, int fact)
{
    optscan_report &r = thread_report();
    const bool letter = kind == OPTSCAN_UNKNOWN_LETTER || kind == OPTSCAN_LETTER_NEEDS_ARGUMENT;
    const Char *const e = c.argv[i];
    const bool name = Long && !letter;
    // Each field once: a store that a later one overwrites is still made.
    r.kind = kind;
    r.index = i;
    r.start = start;
    r.end = end;
    r.value = name && e[end] == '=' ? end + 1 : 0;
    r.dashes = name ? static_cast<int>(start) : 1;
    r.letter = letter ? fact : 0;
    r.entry = letter ? -1 : fact;
    r.suggestion = -1;
    chars<Char>::point(r, c.argv[0], e, Long ? c.table : nullptr);
    if constexpr (Long) {
        if (kind == OPTSCAN_UNKNOWN_LETTER || kind == OPTSCAN_UNKNOWN_NAME)
            r.suggestion = suggested(c, r);
    }
    if (c.st.opterr) {
        line<Char> l(nullptr); // to standard error, as bytes or encoded
        compose<Char, Long>(l, r);
        l.end();
    }
}

// The same out of line, for every problem of the long-option functions.
template <class Char, bool Long>
COLD void report(const call<Char> &c, int i, int kind, size_t start, size_t end, int fact)
{
    record<Char, Long>(c, i, kind, start, end, fact);
}

// A letter's problem, the letter at the scan position: reported from what
// the state holds, so that the common path keeps no more than the letter;
// the call then ends here, past the element.  A unit that is no letter
// leaves optopt '?'.
template <class Char, bool Long> COLD int report_letter(const call<Char> &c, int kind, int letter)
{
    const int i = c.s().argv_index;
    size_t width;
    chars<Char>::letter(c.argv[i], c.s().opt_offset, width);
    // getopt has no other problem: its record is written here.
    if constexpr (Long)
        report<Char, Long>(c, i, kind, c.s().opt_offset, c.s().opt_offset + width, letter);
    else
        record<Char, Long>(c, i, kind, c.s().opt_offset, c.s().opt_offset + width, letter);
    c.st.optopt = letter != chars<Char>::none ? letter : '?';
    increment_index(c);
    return '?';
}

// The first letter of the option string that is this one, or null; it
// takes as many units as the letter read from the element.  A leading '-'
// selects in-order mode and is no letter; a leading '+' is one.  The
// letter is never NUL, so the terminating NUL is never found; none is
// never found either, though a unit of the option string gives it too.
template <class Char> const Char *lookup(const Char *optstring, int letter)
{
    size_t width;
    if (letter == chars<Char>::none)
        return nullptr;
    for (const Char *p = optstring[0] == '-' ? optstring + 1 : optstring; *p != '\0'; p += width)
        if (chars<Char>::letter(p, 0, width) == letter)
            return p;
    return nullptr;
}

// The same for bytes, compared as bytes: this is the loop most calls run.
TINY const char *lookup(const char *optstring, int letter)
{
    const unsigned char byte = static_cast<unsigned char>(letter);
    for (const char *p = optstring[0] == '-' ? optstring + 1 : optstring; *p != '\0'; ++p)
        if (static_cast<unsigned char>(*p) == byte)
            return p;
    return nullptr;
}

// Finds a separated argument for a letter that ends its element: the first
// later element that does not begin with '-', behind every argument taken so
// far.  Stop mode must not reach past an operand, so there it gives up at
// one that begins with '-' and stays on it for the rest of the scan.
template <class Char> INLINE Char *look_ahead(const call<Char> &c)
{
    scan_state<Char> &s = c.s();
    if (s.argv_index2 < s.argv_index)
        s.argv_index2 = s.argv_index;
    Char *e = elem(c, s.argv_index2);
    if (e == nullptr || (s.argv_index2 > s.argv_index && e[0] == '-'))
        return nullptr; // stuck there
    for (;;) {
        e = elem(c, ++s.argv_index2);
        if (e == nullptr || e[0] != '-')
            break;
        if (s.dashdash == 0 && is_marker(e))
            s.dashdash = marker_passed;
        else if ((e[1] == '\0' || s.dashdash != 0) && mode(passed(c)) == stop)
            return nullptr; // an operand that begins with '-': stuck here
    }
    // A set-aside operand is never an argument: those are the last nonopt
    // elements before the end.
    if (e == nullptr || (s.nonopt > 0 && s.argv_index2 >= end_from(passed(c), s.argv_index2) - s.nonopt))
        return nullptr;
    return e;
}

// The arguments a look-ahead took stand between the scan position and
// argv_index2 and are the only elements there that do not begin with '-':
// pass over them, but stop at any element beginning with '-' so that it is
// scanned.
template <class Char> INLINE void increment_index(const call<Char> &c)
{
    scan_state<Char> &s = c.s();
    int i = s.argv_index + 1;
    if (i <= s.argv_index2) // rarely: most calls take no argument ahead
        for (const Char *e; i <= s.argv_index2 && (e = elem(c, i)) != nullptr && e[0] != '-';)
            ++i;
    s.argv_index = i;
    s.opt_offset = 1;
}

// Reverses [first, last).
template <class Char> NOINLINE void reverse(Char **first, Char **last)
{
    while (first < last && first < --last) {
        Char *kept = *first;
        *first++ = *last;
        *last = kept;
    }
}

// Rotates [first, last) so that mid comes first.  A short part on either
// side waits in a small buffer while the other moves at once: a short run
// in front is the usual case when operands and options alternate, a short
// part behind when a long run of operands ends with the options.  Two long
// ones take three reversals, in a few bytes of code where the library's own
// rotation would be inlined at many times the size; a build for size takes
// them always, and needs neither the buffer nor the C library's moves.
template <class Char> void rotate(Char **first, Char **mid, Char **last)
{
    constexpr size_t small = 8;
    const size_t left = static_cast<size_t>(mid - first), right = static_cast<size_t>(last - mid);
    if (!FOR_SIZE && (left <= small || right <= small)) {
        // One set of moves for either side: n pointers wait while the
        // other part moves n places towards where they were.
        Char *kept[small];
        const bool front = left <= small;
        const size_t n = front ? left : right, moved = front ? right : left;
        Char **const near = first + n, **const far = first + moved;
        memcpy(kept, front ? first : far, n * sizeof *first);
        memmove(front ? first : near, front ? near : first, moved * sizeof *first);
        memcpy(front ? far : first, kept, n * sizeof *first);
        return;
    }
    reverse(first, mid);
    reverse(mid, last);
    reverse(first, last);
}

// Sets aside the run of operands that starts at the scan position: they
// join the set-aside operands at the end of the vector, in their order.  The
// vector then stands exactly as if each had been set aside on its own, one
// rotation each, but the tail moves once.  Returns 1 when the scan position
// has reached the set-aside operands, so that nothing is left to scan.
template <class Char> NOINLINE int permute_argv_once(const call<Char> &c)
{
    scan_state<Char> &s = c.s();
    Char **argv = c.argv;
    const int first = s.argv_index;
    // The set-aside operands stand in front of the vector's end, where
    // nothing moves; with none yet, the walk over the run looks for the end
    // too, and only past the run.
    int end = s.nonopt > 0 ? end_from(c, first) : c.argc;
    const int limit = end - s.nonopt;
    if (first >= limit)
        return 1;
    // The run ends at an option element, at the marker, at the set-aside
    // operands, and at an argument a look-ahead took: that one is passed
    // over, never set aside.
    const int taken_to = s.argv_index2; // no argument was taken behind it
    const bool operands_only = s.dashdash == marker_met;
    int next = first + 1;
    bool taken = false;
    for (const Char *e; next < limit && (e = argv[next]) != nullptr; ++next) {
        if (e[0] != '-') {
            if (next <= taken_to) {
                taken = true;
                break;
            }
        } else if (!operands_only && e[1] != '\0') {
            break; // an option element, or the marker
        }
    }
    if (s.nonopt == 0)
        end = end_from(c, next);
    const int run = next - first;
    s.nonopt += run;
    // argv_index2 stays on its element as the stretch in front of it moves.
    if (s.argv_index2 < end && first < s.argv_index2)
        s.argv_index2 -= least(run, s.argv_index2 - first);
    rotate(argv + first, argv + next, argv + end);
    if (taken)
        increment_index(c);
    return 0;
}

// getopt_long reads "--name", getopt_long_only "-name" too: the element at
// the scan position as one long option, or none.  "-name" is long
// when an entry matches; otherwise letters, if its first letter is one of
// the option string; failing both, long all the same, so that the error
// names what was written.
template <class Char> bool long_option(call<Char> &c, const Char *e, int &result)
{
    const int dashes = e[1] == '-' ? 2 : 1; // "--" alone was the marker
    if (dashes == 1 && !c.long_only)
        return false;
    const size_t len = name_length(e + dashes);
    const found m = match(c.table, e + dashes, len, exact_names(c));
    size_t width;
    if (dashes == 1 && m.index < 0 && lookup(c.optstring, chars<Char>::letter(e, 1, width)) != nullptr)
        return false;
    result = long_result(c, dashes, len, m);
    return true;
}

// OPTSCAN_EXACT_NAMES: a name matches only when written whole.
template <class Char> bool exact_names(const call<Char> &c) { return (c.s().mode >> flag_shift & OPTSCAN_EXACT_NAMES) != 0; }

// The element at the scan position as the long option m: the whole element
// is used up, whatever the outcome.  The argument follows the letters'
// rules: attached after '=', else for a required one the look-ahead; an
// optional one is only ever attached.  *flag is written only when the call
// succeeds.
template <class Char> int long_result(call<Char> &c, int dashes, size_t len, const found &m)
{
    const int index = c.s().argv_index;
    Char *written = c.argv[index]; // with its dashes
    Char *const rest = written + dashes + len; // '=' or the end
    const size_t at = static_cast<size_t>(dashes), end = at + len;
    if (m.index < 0) {
        report<Char, true>(c, index, m.ambiguous ? OPTSCAN_AMBIGUOUS_NAME : OPTSCAN_UNKNOWN_NAME, at, end, -1);
        c.st.optopt = 0;
        increment_index(c);
        return '?';
    }
    const table_of<Char> &o = c.table[m.index];
    c.entry = &o;
    const bool required = o.has_arg == required_argument;
    const bool takes_one = required || o.has_arg == optional_argument; // any other value: none
    if (*rest == '=') {
        if (!takes_one) {
            report<Char, true>(c, index, OPTSCAN_NAME_TAKES_NO_ARGUMENT, at, end, m.index);
            c.st.optopt = o.val;
            increment_index(c);
            return '?';
        }
        c.st.optarg = rest + 1;
    } else if (required) {
        c.st.optarg = look_ahead(c);
    }
    increment_index(c);
    if (c.st.optarg == nullptr && required) {
        report<Char, true>(c, index, OPTSCAN_NAME_NEEDS_ARGUMENT, at, end, m.index);
        c.st.optopt = o.val;
        return '?';
    }
    if (o.flag == nullptr)
        return o.val;
    *o.flag = o.val;
    return 0;
}

// A long name as written ends at the first '=' or at the element's end.
// The C library's search for bytes is the fast one; its wide search, in a
// static link, costs kilobytes for a loop this short.
size_t name_length(const char *name) { return strcspn(name, "="); }
size_t name_length(const wchar_t *name)
{
    size_t n = 0;
    while (name[n] != '\0' && name[n] != '=')
        ++n;
    return n;
}

// Whether a and b agree in their first n units (a name's NUL ends either).
template <class Char> bool same_start(const Char *a, const Char *b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i] || a[i] == '\0')
            return a[i] == b[i];
    return true;
}

template <class Char> bool same(const Char *a, const Char *b)
{
    while (*a != '\0' && *a == *b)
        ++a, ++b;
    return *a == *b;
}

bool same_argument(int a, int b)
{
    auto kind = [](int has_arg) { return has_arg == required_argument || has_arg == optional_argument ? has_arg : 0; };
    return kind(a) == kind(b);
}

// An exact name wins, the first in table order.  Otherwise, unless exact
// names are asked for, the one entry whose name begins with the written
// one; several that would all give the same result (has_arg, flag and val)
// count as the first of them.  An empty name matches nothing.
template <class Char> INLINE found match(const table_of<Char> *table, const Char *name, size_t len, bool exact)
{
    int first = -1;
    bool ambiguous = false;
    if (table == nullptr || len == 0)
        return {-1, false};
    const Char head = name[0];
    for (int i = 0; table[i].name != nullptr; ++i) {
        const Char *n = table[i].name;
        if (n[0] != head)
            continue; // most entries end here, at one byte
        // name holds no NUL before len, so n's own NUL stops this too.
        size_t k = 1;
        while (k < len && n[k] == name[k])
            ++k;
        if (k < len)
            continue;
        if (n[len] == '\0')
            return {i, false};
        if (exact)
            continue; // an abbreviation, which is no match
        if (first < 0) {
            first = i;
        } else if (!ambiguous) {
            const table_of<Char> &a = table[first], &b = table[i];
            ambiguous = !same_argument(a.has_arg, b.has_arg) || a.flag != b.flag || a.val != b.val;
        }
    }
    if (ambiguous)
        return {-1, true};
    return {first, false};
}

// The entry the line for an unknown name suggests: with exact names,
// first the one entry it abbreviates; else the one name close to it.  A
// letter suggests "--name" when the element after its dash, up to '=', is
// exactly the name of an entry, unless getopt_long_only read it as a name
// already.  -1: none.
template <class Char> int suggested(const call<Char> &c, const optscan_report &r)
{
    const Char *const e = chars<Char>::element(r);
    const Char *close_name = nullptr;
    if (r.kind == OPTSCAN_UNKNOWN_LETTER) {
        if (!c.long_only)
            return match(c.table, e + 1, name_length(e + 1), true).index;
        return -1;
    }
    const Char *const name = e + r.start;
    const size_t len = r.end - r.start;
    if (exact_names(c))
        close_name = completion(c.table, name, len);
    if (close_name == nullptr)
        close_name = suggestion(c.table, name, len);
    for (int i = 0; close_name != nullptr && c.table[i].name != nullptr; ++i)
        if (c.table[i].name == close_name)
            return i;
    return -1;
}

// The one table name that begins with the written one (a name listed twice
// counts once); null when none or several do, and for an empty name, which
// every name begins.
template <class Char> const Char *completion(const table_of<Char> *table, const Char *name, size_t len)
{
    if (table == nullptr || len == 0)
        return nullptr;
    const Char *only = nullptr;
    for (const table_of<Char> *o = table; o->name != nullptr; ++o) {
        if (!same_start(o->name, name, len))
            continue;
        if (only != nullptr && !same(only, o->name))
            return nullptr;
        only = o->name;
    }
    return only;
}

// Names of more characters than this are never compared, so that the
// characters of both names fit on the stack.
constexpr size_t max_compared = 64;

// The one table name within two edits of the written name and nearer than
// the written name is long; null when there is none, or several (one name
// listed twice counts once).  Both are compared as characters, so that a
// name gets the same suggestion in a narrow scan and in a wide one.
template <class Char> const Char *suggestion(const table_of<Char> *table, const Char *name, size_t len)
{
    uint_least32_t written[max_compared + 1], listed[max_compared + 1];
    const size_t n = table == nullptr ? 0 : characters(name, len, written);
    if (table == nullptr || n > max_compared)
        return nullptr;
    const Char *close_name = nullptr;
    for (const table_of<Char> *o = table; o->name != nullptr; ++o) {
        const size_t m = characters(o->name, static_cast<size_t>(-1), listed);
        if (m > max_compared)
            continue;
        const int d = distance(written, n, listed, m, 2);
        if (d > 2 || static_cast<size_t>(d) >= n)
            continue;
        if (close_name != nullptr && !same(close_name, o->name))
            return nullptr;
        close_name = o->name;
    }
    return close_name;
}

// The characters of the first n units at s, up to a null unit, in out;
// their count, or max_compared + 1 when there are more, of which out holds
// the first max_compared + 1.  A valid sequence of UTF-8 is one, and so is
// any other byte, as a value past Unicode's of its own; in a wide string a
// surrogate pair is one, any other unit one.
size_t characters(const char *s, size_t n, uint_least32_t *out)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
    size_t count = 0, left = 0; // left: the units up to the first null, within n
    while (left < n && p[left] != 0)
        ++left;
    while (left > 0 && count <= max_compared) {
        size_t k = utf8_decode(p, left, out[count]);
        if (k == 0) {
            out[count] = 0x110000 + p[0];
            k = 1;
        }
        p += k;
        left -= k;
        ++count;
    }
    return count;
}

size_t characters(const wchar_t *s, size_t n, uint_least32_t *out)
{
    size_t count = 0;
    for (size_t i = 0; i < n && s[i] != 0 && count <= max_compared; ++count) {
        const auto u = static_cast<uint_least32_t>(s[i++]);
        out[count] = u;
        if (WCHAR_MAX <= 0xFFFF && u >= 0xD800 && u < 0xDC00 && i < n && s[i] >= 0xDC00 && s[i] < 0xE000)
            out[count] = 0x10000 + ((u - 0xD800) << 10) + (static_cast<uint_least32_t>(s[i++]) - 0xDC00);
    }
    return count;
}

// The edit distance of a and b, counting insertions, deletions,
// substitutions and swaps of adjacent characters (none edited twice), when
// it is at most `most`; most + 1 stands for anything farther.  A character
// that both start with is never edited in a nearest script, so only the
// first that differ branch, once per edit: for two, 21 calls at most.
int distance(const uint_least32_t *a, size_t n, const uint_least32_t *b, size_t m, int most)
{
    while (n > 0 && m > 0 && *a == *b)
        ++a, ++b, --n, --m;
    if (n == 0 || m == 0)
        return static_cast<int>(least(n + m, static_cast<size_t>(most) + 1));
    // The units each edit takes from a and from b, a byte each from the
    // lowest (substituted, deleted, inserted, swapped): a constant, where a
    // table's address would keep the table in every program on a target
    // that keeps all an object takes the address of (32-bit PowerPC's PIE).
    constexpr unsigned long takes = 0x22011011;
    int d = most;
    for (int k = 0; k < 4 && most > 0; ++k) {
        if (k == 3 && !(n > 1 && m > 1 && a[0] == b[1] && a[1] == b[0]))
            break;
        const size_t i = takes >> (8 * k + 4) & 15, j = takes >> 8 * k & 15;
        d = least(d, distance(a + i, n - i, b + j, m - j, most - 1));
    }
    return d + 1;
}

// Marks a text of the lines for xgettext, which makes the catalogs'
// template (po/optscan.pot) of every text so marked.
constexpr const char *english(const char *s) { return s; }

// The English text of a report's line after "prog: ", as a template in
// C's format: %1$s stands for the option as the line names it, %2$s for
// the entry suggested or the entries an ambiguous name could mean, %% for
// a '%'.  With NLS, it is also the key of the line's translation.
template <bool Long> const char *text(const optscan_report &r)
{
    // getopt's two, alone in a program that calls only getopt.
    if constexpr (!Long) {
        // TRANSLATORS: %1$s is the letter as the user wrote it.
        const char *const unknown = english("invalid option -- %1$s");
        // TRANSLATORS: %1$s is the letter as the user wrote it.
        const char *const missing = english("option requires an argument -- %1$s");
        return r.kind == OPTSCAN_UNKNOWN_LETTER ? unknown : missing;
    }
    // By kind, without a suggestion and with one.
    static const char *const texts[][2] = {
        {// TRANSLATORS: %1$s is the letter as the user wrote it.
         english("invalid option -- %1$s"),
         // TRANSLATORS: %1$s is the letter as the user wrote it; %2$s the long
         // option that the element after its dash names, with its two dashes.
         english("invalid option -- %1$s; did you mean '%2$s'?")},
        // TRANSLATORS: %1$s is the letter as the user wrote it.
        {english("option requires an argument -- %1$s"), nullptr},
        {// TRANSLATORS: %1$s is the option as the user wrote it, dashes and all.
         english("unknown option '%1$s'"),
         // TRANSLATORS: %1$s is the option as the user wrote it, dashes and
         // all; %2$s the name suggested, with its dashes.
         english("unknown option '%1$s'; did you mean '%2$s'?")},
        // TRANSLATORS: %1$s is the option as the user wrote it; %2$s the
        // names it may stand for, with their dashes, separated by ", ".
        {english("ambiguous option '%1$s' (%2$s)"), nullptr},
        // TRANSLATORS: %1$s is the option's name with its dashes, as the
        // table has it.
        {english("option '%1$s' requires an argument"), nullptr},
        // TRANSLATORS: %1$s is the option's name with its dashes, as the
        // table has it.
        {english("option '%1$s' takes no argument"), nullptr},
    };
    const char *const *t = texts[r.kind - OPTSCAN_UNKNOWN_LETTER];
    return r.suggestion >= 0 && t[1] != nullptr ? t[1] : t[0];
}

// Units and names into a line, one unit at a time.
template <class Out, class Char> void put(Out &out, const Char *s, size_t n)
{
    while (n-- > 0)
        out.put(*s++);
}
template <class Out, class Char> void put(Out &out, const Char *s)
{
    while (*s != '\0')
        out.put(*s++);
}

// An entry's name as the line writes it, with dashes in front.
template <class Char, class Out> void dashed(Out &out, int dashes, const Char *name)
{
    put(out, "--", static_cast<size_t>(dashes));
    put(out, name);
}

// The line of a report, without its newline: "prog: " (none for a null
// argv[0]), then the kind's text with its holes filled.  The one
// composition of every line, whether it goes to standard error or into a
// program's buffer; Long is false for getopt, whose reports name no entry.
template <class Char, bool Long, class Out> void compose(Out &out, const optscan_report &r)
{
    const Char *const prog = chars<Char>::prog(r);
    if (prog != nullptr) {
        put(out, prog);
        put(out, ": ");
    }
    const char *t = text<Long>(r);
    if constexpr (nls) {
        if (const char *translated = translation(t)) {
            fill(out, translated, [&r](Out &to, unsigned i) { hole<Char, Long>(to, r, i == 0); });
            return;
        }
    }
    if constexpr (!Long) {
        // getopt's two texts end with their one hole, the letter.
        while (*t != '%')
            out.put(static_cast<Char>(*t++));
        out.letter(r.letter);
        return;
    }
    for (; *t != '\0'; ++t) {
        if (t[0] != '%' || (t[1] != '1' && t[1] != '2')) {
            if (t[0] == '%' && t[1] == '%')
                ++t;
            out.put(static_cast<Char>(*t));
            continue;
        }
        const bool first = *++t == '1';
        t += 2; // the "$s" of the hole
        hole<Char, Long>(out, r, first);
    }
}

// What a hole of a report's line stands for: the first, the option as the
// line names it (a letter as written, an entry's name, or the name as
// written up to '='); the second, the entry suggested or every entry an
// ambiguous name could mean.
template <class Char, bool Long, class Out> INLINE void hole(Out &out, const optscan_report &r, bool first)
{
    [[maybe_unused]] const Char *const e = chars<Char>::element(r);
    [[maybe_unused]] const auto *const table = chars<Char>::entries(r);
    const bool letter = !Long || r.kind == OPTSCAN_UNKNOWN_LETTER || r.kind == OPTSCAN_LETTER_NEEDS_ARGUMENT;
    if (first && letter) {
        out.letter(r.letter);
        return;
    }
    if constexpr (Long) {
        if (letter) {
            if (r.suggestion >= 0)
                dashed(out, 2, table[r.suggestion].name); // "-fmt" suggests "--fmt"
        } else if (first && r.entry >= 0) {
            dashed(out, r.dashes, table[r.entry].name);
        } else if (first) {
            put(out, e + r.start - r.dashes, r.end - r.start + static_cast<size_t>(r.dashes));
        } else if (r.kind == OPTSCAN_AMBIGUOUS_NAME) {
            const char *sep = "";
            for (int i = candidate<Char>(r, -1); i >= 0; i = candidate<Char>(r, i)) {
                put(out, sep);
                dashed(out, r.dashes, table[i].name);
                sep = ", ";
            }
        } else if (r.suggestion >= 0) {
            dashed(out, r.dashes, table[r.suggestion].name);
        }
    }
}

// The entries an ambiguous name could mean: every one it begins, in table
// order; the next after entry `after`, or -1.  Any `after` is safe: the
// walk starts at the table's start.
template <class Char> int candidate(const optscan_report &r, int after)
{
    const table_of<Char> *const table = chars<Char>::entries(r);
    const Char *const e = chars<Char>::element(r);
    if (r.kind != OPTSCAN_AMBIGUOUS_NAME || table == nullptr || e == nullptr)
        return -1;
    for (int i = 0; table[i].name != nullptr; ++i)
        if (i > after && same_start(table[i].name, e + r.start, r.end - r.start))
            return i;
    return -1;
}

// A report's line into a program's buffer, as snprintf writes one.
template <class Char> size_t message(Char *buf, size_t size, const optscan_report *r)
{
    optscan::detail::window<Char> w{buf, 0, size > 0 ? size - 1 : 0, 0};
    const bool known = r != nullptr && r->kind >= OPTSCAN_UNKNOWN_LETTER && r->kind <= OPTSCAN_NAME_TAKES_NO_ARGUMENT;
    if (known && chars<Char>::element(*r) != nullptr) {
        compose<Char, true>(w, *r);
        w.put('\n');
    }
    if (size > 0)
        buf[least(w.len, size - 1)] = '\0';
    return w.len;
}

// The call of one of the entry points below.
template <class Char>
call<Char> make_call(state_of<Char> *st, int argc, Char *const argv[], const Char *optstring,
                     const table_of<Char> *table, bool long_only)
{
    // The vector is the caller's to reorder: permute mode moves its pointers,
    // never the strings, as the standard interface allows.
    return call<Char>{*st, argc, const_cast<Char **>(argv), optstring, table, long_only, nullptr};
}

// The long-option functions of one character type, which differ only in
// long_only: one copy of their scan, out of line, where getopt's is
// inlined into its entry point.
template <class Char>
NOINLINE int run_long(state_of<Char> *st, int argc, Char *const argv[], const Char *optstring,
                      const table_of<Char> *table, int *longindex, bool long_only)
{
    call<Char> c = make_call<Char>(st, argc, argv, optstring, table, long_only);
    return run<Char, true>(c, longindex);
}

// Sets the flags of a state's scan, as optscan_setflags says.  With the
// pass flag, the scan passes options on from its next call (see restart).
template <class Char> int set_flags(scan_state<Char> &s, int flags)
{
    const int was = s.mode >> flag_shift;
    s.mode = (s.mode & (scan_bits | passing)) | flags << flag_shift;
    if ((flags & OPTSCAN_PASS_UNKNOWN) != 0) {
        passer<Char, false>::set();
        passer<Char, true>::set();
    }
    if ((flags & OPTSCAN_PASS_UNKNOWN) != 0 && (s.mode & passing) == 0) {
        s.mode |= passing;
        s.prev_argv = tagged(s.prev_argv);
    }
    return was;
}

} // namespace

extern "C" void optscan_init(optscan_state *st) noexcept
{
    const optscan_state start = OPTSCAN_STATE_INIT;
    *st = start;
}

// The standard names' state lives here, not with them, so that a null
// state sets its flags at once, with nothing for their calls to copy, while
// a program that calls only the optscan_ functions links none of the
// standard names.
#ifndef OPTSCAN_NO_STANDARD_NAMES
namespace optscan::detail {
optscan_state names_state = OPTSCAN_STATE_INIT;
} // namespace optscan::detail
#endif

extern "C" int optscan_setflags(optscan_state *st, int flags) noexcept
{
    if ((flags & ~known_flags) != 0)
        return -1;
    if (st == nullptr) {
#ifdef OPTSCAN_NO_STANDARD_NAMES
        return -1; // a library without them
#else
        st = &optscan::detail::names_state;
#endif
    }
    return set_flags<char>(st->private_, flags);
}

extern "C" int optscan_getopt(optscan_state *st, int argc, char *const argv[], const char *optstring) noexcept
{
    call<char> c = make_call<char>(st, argc, argv, optstring, nullptr, false);
    return run<char, false>(c, nullptr);
}

extern "C" int optscan_getopt_long(optscan_state *st, int argc, char *const argv[], const char *optstring,
                                   const struct option *longopts, int *longindex) noexcept
{
    return run_long<char>(st, argc, argv, optstring, longopts, longindex, false);
}

extern "C" int optscan_getopt_long_only(optscan_state *st, int argc, char *const argv[], const char *optstring,
                                        const struct option *longopts, int *longindex) noexcept
{
    return run_long<char>(st, argc, argv, optstring, longopts, longindex, true);
}

// The same over wchar_t elements.  A compiler that gives each function a
// section of its own leaves all of these, and the wide scan behind them,
// out of a program that calls none of them.
extern "C" void optscan_winit(optscan_wstate *st) noexcept
{
    const optscan_wstate start = OPTSCAN_WSTATE_INIT;
    *st = start;
}

// There are no wide standard names whose flags a null state could mean.
extern "C" int optscan_wsetflags(optscan_wstate *st, int flags) noexcept
{
    if ((flags & ~known_flags) != 0 || st == nullptr)
        return -1;
    return set_flags<wchar_t>(st->private_, flags);
}

extern "C" int optscan_wgetopt(optscan_wstate *st, int argc, wchar_t *const argv[], const wchar_t *optstring) noexcept
{
    call<wchar_t> c = make_call<wchar_t>(st, argc, argv, optstring, nullptr, false);
    return run<wchar_t, false>(c, nullptr);
}

extern "C" int optscan_wgetopt_long(optscan_wstate *st, int argc, wchar_t *const argv[], const wchar_t *optstring,
                                    const optscan_woption *longopts, int *longindex) noexcept
{
    return run_long<wchar_t>(st, argc, argv, optstring, longopts, longindex, false);
}

extern "C" int optscan_wgetopt_long_only(optscan_wstate *st, int argc, wchar_t *const argv[],
                                         const wchar_t *optstring, const optscan_woption *longopts,
                                         int *longindex) noexcept
{
    return run_long<wchar_t>(st, argc, argv, optstring, longopts, longindex, true);
}

// The entry point that the scanner objects of the 1.0 header call from
// their inline code: programs built against it keep running on this
// library, on the one implementation.  Their scan state is the library's
// alone to read; it holds the same fields, but the offset inside a cluster
// in an int, and the ordering mode where 1.0 kept a second marker flag.
// Its definition stays the one those programs compiled, names and all: a
// link-time optimiser holds every definition of the type to that one.
namespace optscan::detail {

struct scan_state {
    char **prev_argv; // the vector of the scan in progress (identity only)
    int prev_argc;
    int argv_index;  // the scan position
    int argv_index2; // where the latest look-ahead stopped; >= any taken argument
    int opt_offset;  // next letter inside the element at argv_index; never at its end
    int dashdash;    // as dashdash of a state
    int dashdash2;   // the ordering mode, as mode of a state
    int nonopt;      // operands set aside in the last nonopt slots of the vector
};
OPTSCAN_API int scan(scan_state &s, int argc, char **argv, const char *optstring, char *&arg, int &ind, int &opt,
                     int err) noexcept;

int scan(scan_state &s, int argc, char **argv, const char *optstring, char *&arg, int &ind, int &opt, int err) noexcept
{
    optscan_state st = OPTSCAN_STATE_INIT;
    auto &p = st.private_;
    p.prev_argv = s.prev_argv;
    p.prev_argc = s.prev_argc;
    p.argv_index = s.argv_index;
    p.argv_index2 = s.argv_index2;
    p.opt_offset = static_cast<size_t>(s.opt_offset);
    p.dashdash = s.dashdash;
    p.mode = s.dashdash2;
    p.nonopt = s.nonopt;
    st.opterr = err;
    st.optopt = opt;
    const int result = optscan_getopt(&st, argc, argv, optstring);
    // A cluster of more letters than the int holds goes on with the next
    // element once the first INT_MAX letters are read; the index handed
    // back is the one the next call starts from.
    if (p.opt_offset > static_cast<size_t>(INT_MAX)) {
        call<char> c = make_call<char>(&st, argc, argv, optstring, nullptr, false);
        increment_index(c);
        st.optind = p.argv_index;
    }
    s.prev_argv = p.prev_argv;
    s.prev_argc = p.prev_argc;
    s.argv_index = p.argv_index;
    s.argv_index2 = p.argv_index2;
    s.opt_offset = static_cast<int>(p.opt_offset);
    s.dashdash = p.dashdash;
    s.dashdash2 = p.mode;
    s.nonopt = p.nonopt;
    arg = st.optarg;
    ind = st.optind;
    opt = st.optopt;
    return result;
}

} // namespace optscan::detail

extern "C" const optscan_report *optscan_lastreport(void) noexcept { return &thread_report(); }

extern "C" size_t optscan_message(char *buf, size_t size, const optscan_report *r) noexcept
{
    return message(buf, size, r);
}

extern "C" size_t optscan_wmessage(wchar_t *buf, size_t size, const optscan_report *r) noexcept
{
    return message(buf, size, r);
}

// Which character type the report is of decides the table walked.
extern "C" int optscan_ambiguous(const optscan_report *r, int after) noexcept
{
    if (r == nullptr)
        return -1;
    return r->element != nullptr ? candidate<char>(*r, after) : candidate<wchar_t>(*r, after);
}

// The header's version, as the library was built with it.
#define OPTSCAN_STRING_(x) #x
#define OPTSCAN_STRING(x) OPTSCAN_STRING_(x)
extern "C" const char *optscan_version(void) noexcept
{
    return OPTSCAN_STRING(OPTSCAN_VERSION_MAJOR) "." OPTSCAN_STRING(OPTSCAN_VERSION_MINOR) "." OPTSCAN_STRING(
        OPTSCAN_VERSION_PATCH);
}
