// $Id$
// The option scanner: one letter per call, the look-ahead for separated
// arguments, and the three orderings of operands.

#include "getopt.h"

#include <algorithm> // rotate, min
#include <cstdio>    // fprintf: the two diagnostics
#include <cstdlib>   // getenv: POSIXLY_CORRECT
#include <cstring>   // strcmp, memmove

// Code layout hints only; a compiler without them loses nothing else.
#if defined(__GNUC__)
#define NOINLINE [[gnu::noinline]]
#define COLD [[gnu::noinline, gnu::cold]]
#elif defined(_MSC_VER)
#define NOINLINE __declspec(noinline)
#define COLD __declspec(noinline)
#else
#define NOINLINE
#define COLD
#endif

[[maybe_unused]] static const char ID[] = "$Id$";

extern "C" {
char *optarg = nullptr;
int optind = 0;
int opterr = 1;
int optopt = '?';
}

namespace optscan::detail {
namespace {

scan_state global_scan;

// In the order of one call, below: reset, the pass, the letter, the
// look-ahead, the element advance, the rotation.
inline int pass(scan_state &s, int argc, char **argv, const char *optstring, char *&arg, int &opt, int err);
const char *lookup(const char *optstring, unsigned char letter);
NOINLINE char *look_ahead(scan_state &s, int argc, char **argv, const char *optstring);
void increment_index(scan_state &s, char *const *argv);
NOINLINE int permute_argv_once(scan_state &s, int argc, char **argv);

bool is_marker(const char *e) { return std::strcmp(e, "--") == 0; }

// Stop mode ends the scan at the first operand.  Only asked for when an
// operand matters, since it reads the environment.
COLD bool stop_mode(const char *optstring)
{
    return optstring[0] == '+' || (optstring[0] != '-' && std::getenv("POSIXLY_CORRECT") != nullptr);
}

// A new scan starts on another vector or another count, and only then;
// the option string plays no part.
void reset(scan_state &s, char **argv, int argc)
{
    s.prev_argv = argv;
    s.prev_argc = argc;
    s.argv_index = 1;
    s.argv_index2 = 1;
    s.opt_offset = 1;
    s.dashdash = 0;
    s.dashdash2 = 0;
    s.nonopt = 0;
}

// The reset rule and the optind rule around one pass.  Inline, so that
// getopt works on its state in place.
inline int call(scan_state &s, int argc, char **argv, const char *optstring, char *&arg, int &ind, int &opt,
                int err)
{
    if (argv != s.prev_argv || argc != s.prev_argc)
        reset(s, argv, argc);
    // With no element, not even argv[0] is there to read.
    if (argc <= 0) {
        arg = nullptr;
        ind = 0;
        return -1;
    }
    char *a;
    int o = opt;
    const int result = pass(s, argc, argv, optstring, a, o, err);
    arg = a;
    opt = o;
    ind = result == -1 ? argc - s.nonopt : s.argv_index;
    return result;
}

// One call from the start of a pass to its result.  The look-ahead, the
// rotation and the environment are kept out of line: most calls return a
// letter, and they should not pay in registers for the rest.
inline int pass(scan_state &s, int argc, char **argv, const char *optstring, char *&arg, int &opt, int err)
{
    int result;
    const char *e;
    for (;;) {
        arg = nullptr;
        e = argv[s.argv_index];
        if (!s.dashdash && e != nullptr && is_marker(e)) {
            s.dashdash = 1;
            increment_index(s, argv);
            e = argv[s.argv_index];
        }
        if (e == nullptr) {
            result = -1;
            goto done;
        }
        if (!(s.dashdash || e[0] != '-' || e[1] == '\0'))
            break; // an option element
        if (optstring[0] == '-') {
            arg = argv[s.argv_index];
            increment_index(s, argv);
            result = 1;
            goto done;
        }
        if (stop_mode(optstring)) {
            s.nonopt = argc - s.argv_index;
            result = -1;
            goto done;
        }
        if (permute_argv_once(s, argc, argv) != 0) {
            result = -1;
            goto done;
        }
    }

    {
        const unsigned char letter = static_cast<unsigned char>(e[s.opt_offset++]);
        const char *entry = lookup(optstring, letter);
        if (entry == nullptr) {
            if (err)
                std::fprintf(stderr, "%s: invalid option -- %c\n", argv[0], letter);
            opt = letter;
            increment_index(s, argv);
            result = '?';
            goto done;
        }
        result = letter;
        if (entry[1] != ':') {
            if (e[s.opt_offset] == '\0')
                increment_index(s, argv);
            goto done;
        }
        const bool required = entry[2] != ':';
        if (e[s.opt_offset] != '\0')
            arg = argv[s.argv_index] + s.opt_offset;
        else if (required)
            arg = look_ahead(s, argc, argv, optstring);
        increment_index(s, argv);
        if (arg == nullptr && required) {
            opt = letter;
            result = '?';
            if (err)
                std::fprintf(stderr, "%s: option requires an argument -- %c\n", argv[0], opt);
        }
    }

done:
    return result;
}

// The first letter of the option string that is this byte, or null.  A
// leading '-' selects in-order mode and is no letter; a leading '+' is one.
// The letter is never NUL, so the terminating NUL is never found.
const char *lookup(const char *optstring, unsigned char letter)
{
    for (const char *p = optstring[0] == '-' ? optstring + 1 : optstring; *p != '\0'; ++p)
        if (static_cast<unsigned char>(*p) == letter)
            return p;
    return nullptr;
}

// Finds a separated argument for a letter that ends its element: the first
// later element that does not begin with '-', behind every argument taken so
// far.  Stop mode must not reach past an operand, so there it gives up at
// one that begins with '-' and stays on it for the rest of the scan.
NOINLINE char *look_ahead(scan_state &s, int argc, char **argv, const char *optstring)
{
    if (s.argv_index2 < s.argv_index)
        s.argv_index2 = s.argv_index;
    const char *e = argv[s.argv_index2];
    bool stuck = e == nullptr || (s.argv_index2 > s.argv_index && e[0] == '-');
    int stop = -1; // stop mode, decided at the first operand that needs it
    while (!stuck) {
        e = argv[++s.argv_index2];
        if (e == nullptr || e[0] != '-')
            break;
        bool marker = !s.dashdash && !s.dashdash2 && is_marker(e);
        bool operand = !marker && (e[1] == '\0' || s.dashdash || s.dashdash2);
        if (marker)
            s.dashdash2 = 1;
        if (operand) {
            if (stop < 0)
                stop = stop_mode(optstring);
            stuck = stop;
        }
    }
    // A set-aside operand is never an argument.
    if (e == nullptr || e[0] == '-' || s.argv_index2 >= argc - s.nonopt)
        return nullptr;
    return argv[s.argv_index2];
}

// The arguments a look-ahead took stand between the scan position and
// argv_index2 and are the only elements there that do not begin with '-':
// pass over them, but stop at any element beginning with '-' so that it is
// scanned.
void increment_index(scan_state &s, char *const *argv)
{
    if (s.argv_index < s.argv_index2) {
        do
            ++s.argv_index;
        while (s.argv_index <= s.argv_index2 && argv[s.argv_index] != nullptr && argv[s.argv_index][0] != '-');
    } else {
        ++s.argv_index;
    }
    s.opt_offset = 1;
}

// Sets aside the run of operands that starts at the scan position: they
// join the set-aside operands at the end of the vector, in their order.  The
// vector then stands exactly as if each had been set aside on its own, one
// rotation each, but the tail moves once.  Returns 1 when the scan position
// has reached the set-aside operands, so that nothing is left to scan.
NOINLINE int permute_argv_once(scan_state &s, int argc, char **argv)
{
    const int first = s.argv_index;
    const int limit = argc - s.nonopt;
    if (first >= limit)
        return 1;
    // The run ends at an option element, at the marker, at the set-aside
    // operands, and at an argument a look-ahead took: that one is passed
    // over, never set aside.
    int end = first + 1;
    bool taken = false;
    for (; end < limit; ++end) {
        const char *e = argv[end];
        if (end - 1 < s.argv_index2 && e[0] != '-') {
            taken = true;
            break;
        }
        if (!s.dashdash && e[0] == '-' && e[1] != '\0')
            break; // an option element, or the marker
    }
    const int run = end - first;
    // A run of one, the usual case when operands and options alternate, is a
    // single overlapping move of the tail.
    if (run == 1) {
        char *kept = argv[first];
        std::memmove(&argv[first], &argv[first + 1], static_cast<std::size_t>(argc - first - 1) * sizeof *argv);
        argv[argc - 1] = kept;
    } else {
        std::rotate(argv + first, argv + end, argv + argc);
    }
    s.nonopt += run;
    // argv_index2 stays on its element as the stretch in front of it moves.
    if (s.argv_index2 < argc && first < s.argv_index2)
        s.argv_index2 -= std::min(run, s.argv_index2 - first);
    if (taken)
        increment_index(s, argv);
    return 0;
}

} // namespace

int scan(scan_state &s, int argc, char **argv, const char *optstring, char *&arg, int &ind, int &opt,
         int err) noexcept
{
    return call(s, argc, argv, optstring, arg, ind, opt, err);
}

} // namespace optscan::detail

extern "C" int getopt(int argc, char *const argv[], const char *optstring) OPTSCAN_NOTHROW
{
    // The vector is the caller's to reorder: permute mode moves its pointers,
    // never the strings, as the standard interface allows.
    using namespace optscan::detail;
    return call(global_scan, argc, const_cast<char **>(argv), optstring, optarg, optind, optopt, opterr);
}

#ifdef __GLIBC__
// glibc's headers turn a call of getopt in a strict POSIX C program
// (_POSIX_C_SOURCE alone) into one of __posix_getopt, its own scanner by
// another name; that call must reach this one too.
extern "C" OPTSCAN_API int __posix_getopt(int argc, char *const argv[], const char *optstring) OPTSCAN_NOTHROW;
extern "C" int __posix_getopt(int argc, char *const argv[], const char *optstring) OPTSCAN_NOTHROW
{
    return getopt(argc, argv, optstring);
}
#endif
