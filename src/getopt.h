/* $Id$ */
/* optscan: the standard getopt option scanner, with a look-ahead for
 * separated option arguments.
 *
 *     #include <optscan/getopt.h>
 *
 *     int c;
 *     while ((c = getopt(argc, argv, "ab:o:")) != -1)
 *         switch (c) {
 *         case 'a': ...; break;
 *         case 'o': out = optarg; break;      optarg points into argv
 *         case '?': ...; break;               diagnostic already written
 *         }
 *     operands: argv[optind] .. argv[argc - 1]
 *
 * What it promises:
 *   - One option letter per call; clusters ("-ab"), attached arguments
 *     ("-ofile"), separated arguments ("-o" "file") and optional arguments
 *     ("v::", attached only: "-v3").
 *   - The look-ahead: a letter that requires an argument and ends its element
 *     takes the first later element that does not begin with '-'; the option
 *     elements in between are scanned afterwards.  "-a" "-b" "x" "y" with
 *     "a:b:" gives a "x" and b "y".
 *   - Operands: option string "-..." hands each one back in order as result 1
 *     with optarg at it; "+..." (or any other string while POSIXLY_CORRECT is set)
 *     stops at the first; otherwise they are moved to the end of argv, in
 *     their given order, and optind is left at the first of them.
 *   - Every element after argv[0] is used exactly once: as an option
 *     element, an option argument, the "--" marker, or an operand.
 *   - Results: the letter (1..255), '?' for an unknown letter or a missing
 *     argument (optopt holds the letter; a line on stderr unless opterr is 0),
 *     1 for an operand in in-order mode, -1 at the end.
 *   - A new scan starts when argv or argc differs from the previous call's;
 *     assigning optind does not restart a scan, and optind starts at 0.
 *   - No allocation; every pointer handed out points into argv.
 *
 * Linking the library makes its getopt and its four variables the program's
 * own, ahead of the C library's.  Not reentrant: one process-wide scan.
 */
#ifndef OPTSCAN_GETOPT_H
#define OPTSCAN_GETOPT_H

#include <limits.h> /* any header of glibc's own defines __GLIBC__ */

/* The C library may declare getopt too, and C++ allows the two
 * declarations only with the same exception specification: glibc's is
 * noexcept, those of MinGW-w64, musl and the rest are not. */
#ifndef OPTSCAN_NOTHROW
#if defined(__cplusplus) && defined(__GLIBC__)
#define OPTSCAN_NOTHROW noexcept
#else
#define OPTSCAN_NOTHROW
#endif
#endif /* OPTSCAN_NOTHROW */

/* A Windows program that uses the library as a DLL must import its
 * variables; the CMake package and the pkg-config file define OPTSCAN_DLL
 * for it.  MinGW-w64's <getopt.h> declares the same names without the
 * import: seen after ours it would silently drop it, so it is seen first. */
#ifndef OPTSCAN_API
#if defined(_WIN32) && defined(OPTSCAN_DLL)
#ifdef OPTSCAN_BUILDING
#define OPTSCAN_API __declspec(dllexport)
#else
#define OPTSCAN_API __declspec(dllimport)
#if defined(__has_include)
#if __has_include(<getopt.h>)
#include <getopt.h>
#endif
#endif /* __has_include */
#endif /* OPTSCAN_BUILDING */
#else
#define OPTSCAN_API
#endif /* _WIN32 && OPTSCAN_DLL */
#endif /* OPTSCAN_API */

#ifdef __cplusplus
extern "C" {
#endif

OPTSCAN_API extern char *optarg; /* argument of the last letter, or the operand; else null */
OPTSCAN_API extern int optind;   /* index of the next element to scan; first operand at -1 */
OPTSCAN_API extern int opterr;   /* nonzero: write diagnostics to stderr (default 1) */
OPTSCAN_API extern int optopt;   /* letter of the last error (default '?') */

OPTSCAN_API int getopt(int argc, char *const argv[], const char *optstring) OPTSCAN_NOTHROW;

#ifdef __cplusplus
} /* extern "C" */
#endif

#ifdef __cplusplus
/* Scanner objects for C++: each holds a scan of its own, with the same
 * results as getopt, and never touches the public variables or another
 * object, so scans may be interleaved, repeated or run on several threads.
 *
 *     optscan::options opts(argc, argv, "ab:o:");
 *     for (auto opt : opts)
 *         switch (opt.letter) {
 *         case 'o': out = opt.arg; break;
 *         case '?': return usage();
 *         }
 *     for (char *operand : opts.operands()) ...
 */
namespace optscan {

namespace detail {

// One scan in progress.  All zero until the first call, so that the first
// call starts a new scan whatever the vector.
struct scan_state {
    char **prev_argv; // the vector of the scan in progress (identity only)
    int prev_argc;
    int argv_index;  // the scan position
    int argv_index2; // where the latest look-ahead stopped; >= any taken argument
    int opt_offset;  // next letter inside the element at argv_index; never at its end
    int dashdash;    // the scan has met the "--" marker
    int dashdash2;   // a look-ahead has passed the "--" marker
    int nonopt;      // operands set aside in the last nonopt slots of the vector
};

// One call of the scanner; arg, ind and opt take the places of optarg,
// optind and optopt, err that of opterr.
OPTSCAN_API int scan(scan_state &s, int argc, char **argv, const char *optstring, char *&arg, int &ind, int &opt,
                     int err) noexcept;

} // namespace detail

/// A scan of one vector: next() gives what getopt would, call by call.
class scanner {
public:
    /// argv must outlive the scanner; permute mode reorders its pointers.
    scanner(int argc, char *argv[], const char *optstring) noexcept
        : argc_(argc), argv_(argv), optstring_(optstring)
    {
    }

    /// The letter (1..255), '?' on an error, 1 for an in-order operand, -1 at the end.
    int next() noexcept { return detail::scan(state_, argc_, argv_, optstring_, arg_, index_, error_letter_, diagnostics_); }

    /// The argument of the last letter, or the in-order operand; else null.
    char *arg() const noexcept { return arg_; }
    /// What optind would hold: after -1, the index of the first operand.
    int index() const noexcept { return index_; }
    /// What optopt would hold: the letter of the last error ('?' before any).
    int error_letter() const noexcept { return error_letter_; }
    /// Diagnostics on standard error, on by default (opterr).
    void diagnostics(bool on) noexcept { diagnostics_ = on; }

    /// The operands once next() has returned -1: argv[index()] .. argv[argc - 1].
    struct operand_range {
        char **first, **last;
        char **begin() const noexcept { return first; }
        char **end() const noexcept { return last; }
    };
    operand_range operands() const noexcept
    {
        if (argc_ <= 0 || index_ <= 0 || index_ > argc_)
            return {argv_, argv_};
        return {argv_ + index_, argv_ + argc_};
    }

private:
    detail::scan_state state_{};
    int argc_;
    char **argv_;
    const char *optstring_;
    char *arg_ = nullptr;
    int index_ = 0;
    int error_letter_ = '?';
    int diagnostics_ = 1;
};

/// One result of a scan, as the range-for form hands it out.
struct option {
    int letter; // as next() returns it, never -1
    char *arg;  // as arg() holds it
};

/// A scan as a range of options; operands() is there after the loop.
class options {
public:
    options(int argc, char *argv[], const char *optstring) noexcept : scan_(argc, argv, optstring) {}

    struct end_marker {};
    class iterator {
    public:
        explicit iterator(scanner *s) noexcept : s_(s) { ++*this; }
        option operator*() const noexcept { return current_; }
        iterator &operator++() noexcept
        {
            current_.letter = s_->next();
            current_.arg = s_->arg();
            return *this;
        }
        bool operator!=(end_marker) const noexcept { return current_.letter != -1; }
        bool operator==(end_marker) const noexcept { return current_.letter == -1; }

    private:
        scanner *s_;
        option current_{-1, nullptr};
    };

    /// Starts the scan: a range is walked once.
    iterator begin() noexcept { return iterator(&scan_); }
    end_marker end() const noexcept { return {}; }

    scanner &scan() noexcept { return scan_; }
    scanner::operand_range operands() const noexcept { return scan_.operands(); }

private:
    scanner scan_;
};

} // namespace optscan
#endif /* __cplusplus */

#endif /* OPTSCAN_GETOPT_H */
