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
 * Long options, through a table of struct option ending with a null name:
 *
 *     static const struct option longopts[] = {
 *         {"verbose", no_argument, NULL, 'v'},
 *         {"output", required_argument, NULL, 'o'},
 *         {NULL, 0, NULL, 0},
 *     };
 *     while ((c = getopt_long(argc, argv, "vo:", longopts, NULL)) != -1) ...
 *
 *   - "--output=file" attaches; "--output" alone takes its argument by the
 *     same look-ahead as a letter; an optional argument is only attached.
 *   - A unique prefix ("--verb") matches, an exact name always wins;
 *     getopt_long_only also reads "-verbose", and falls back to letters.
 *   - An unknown name gets a suggestion when exactly one name is close.
 *   - optreset = 1 makes the next call start a new scan of its vector.
 *
 * Linking the library makes its getopt and its variables the program's
 * own, ahead of the C library's.  Not reentrant: one process-wide scan.
 */
#ifndef OPTSCAN_GETOPT_H
#define OPTSCAN_GETOPT_H

#include <limits.h> /* any header of glibc's own defines __GLIBC__ */

/* The C library may declare these functions too, and C++ allows two
 * declarations only with the same exception specification: glibc's are
 * noexcept, those of MinGW-w64, musl and the rest are not. */
#ifndef OPTSCAN_NOTHROW
#if defined(__cplusplus) && defined(__GLIBC__)
#define OPTSCAN_NOTHROW noexcept
#else
#define OPTSCAN_NOTHROW
#endif
#endif /* OPTSCAN_NOTHROW */

/* struct option and its has_arg values.  Where the platform's <getopt.h>
 * has them, they are taken from it, so that both headers can be seen in
 * either order; elsewhere the same layout is defined here.  Defining
 * OPTSCAN_NO_PLATFORM_GETOPT_H pretends the platform has no <getopt.h>
 * (the platform's header must then not be included as well). */
#if !defined(OPTSCAN_NO_PLATFORM_GETOPT_H) && defined(__has_include)
#if __has_include(<getopt.h>)
#include <getopt.h>
#define OPTSCAN_PLATFORM_OPTION /* MinGW-w64's has_arg values are no macros */
#endif
#endif
#if !defined(OPTSCAN_PLATFORM_OPTION) && !defined(no_argument)
struct option {
    const char *name; /* the long name, without dashes; null ends a table */
    int has_arg;      /* no_argument, required_argument or optional_argument */
    int *flag;        /* null: the call returns val; else *flag = val, and 0 */
    int val;
};
#define no_argument 0
#define required_argument 1
#define optional_argument 2
#endif /* !OPTSCAN_PLATFORM_OPTION && !no_argument */

/* A Windows program that uses the library as a DLL must import its
 * variables; the CMake package and the pkg-config file define OPTSCAN_DLL
 * for it.  MinGW-w64's <getopt.h> declares the same names without the
 * import, which is why it is seen first, above: after ours it would
 * silently drop it. */
#ifndef OPTSCAN_API
#if defined(_WIN32) && defined(OPTSCAN_DLL)
#ifdef OPTSCAN_BUILDING
#define OPTSCAN_API __declspec(dllexport)
#else
#define OPTSCAN_API __declspec(dllimport)
#endif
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

/* Long options "--name", "--name=value"; *longindex (unless null) is the
 * index of the entry matched.  getopt_long_only also reads "-name". */
OPTSCAN_API int getopt_long(int argc, char *const argv[], const char *optstring, const struct option *longopts,
                            int *longindex) OPTSCAN_NOTHROW;
OPTSCAN_API int getopt_long_only(int argc, char *const argv[], const char *optstring,
                                 const struct option *longopts, int *longindex) OPTSCAN_NOTHROW;
/* Nonzero: the next call of any of the three starts a new scan of the
 * vector it is given, and sets optreset back to 0 (default 0). */
OPTSCAN_API extern int optreset;

#ifdef __cplusplus
} /* extern "C" */
#endif

#ifdef __cplusplus
/* Scanner objects for C++: each holds a scan of its own, with the same
 * results as getopt (or getopt_long, given a table), and never touches the
 * public variables or another object, so scans may be interleaved,
 * repeated or run on several threads.
 *
 *     optscan::options opts(argc, argv, "ab:o:");
 *     for (auto opt : opts)
 *         switch (opt.letter) {
 *         case 'o': out = opt.arg; break;
 *         case '?': return usage();
 *         }
 *     for (char *operand : opts.operands()) ...
 *
 * With a table, opt.longopt points at the entry that matched, null for a
 * letter: optscan::options opts(argc, argv, "vo:", longopts);
 */
namespace optscan {

/// Whether "-name" may stand for "--name" too, as with getopt_long_only.
enum class single_dash : bool { no, yes };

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

// What a call reads besides letters: nothing (getopt), "--name"
// (getopt_long) or "-name" too (getopt_long_only).
enum class form : int { letters, long_names, long_only };

// One call of the scanner; arg, ind and opt take the places of optarg,
// optind and optopt, err that of opterr.
OPTSCAN_API int scan(scan_state &s, int argc, char **argv, const char *optstring, char *&arg, int &ind, int &opt,
                     int err) noexcept;
// The same with a long-option table; entry becomes the entry matched, or
// null.
OPTSCAN_API int scan_long(scan_state &s, int argc, char **argv, const char *optstring, const ::option *longopts,
                          form f, char *&arg, int &ind, int &opt, const ::option *&entry, int err) noexcept;

} // namespace detail

/// A scan of one vector: next() gives what getopt would, call by call, or
/// with a table what getopt_long (or, single_dash::yes, getopt_long_only)
/// would.
class scanner {
public:
    /// argv must outlive the scanner, and so must the table; permute mode
    /// reorders argv's pointers.  With no table and single_dash::no, long
    /// names are not read at all, as with getopt.
    scanner(int argc, char *argv[], const char *optstring, const ::option *longopts = nullptr,
            single_dash dash = single_dash::no) noexcept
        : argc_(argc), argv_(argv), optstring_(optstring), longopts_(longopts),
          form_(dash == single_dash::yes ? detail::form::long_only
                : longopts != nullptr    ? detail::form::long_names
                                         : detail::form::letters)
    {
    }

    /// The letter (1..255) or the matched entry's result, '?' on an error,
    /// 1 for an in-order operand, -1 at the end.
    int next() noexcept
    {
        return detail::scan_long(state_, argc_, argv_, optstring_, longopts_, form_, arg_, index_, error_letter_,
                                 entry_, diagnostics_);
    }

    /// The argument of the last option, or the in-order operand; else null.
    char *arg() const noexcept { return arg_; }
    /// What optind would hold: after -1, the index of the first operand.
    int index() const noexcept { return index_; }
    /// What optopt would hold: the letter of the last error ('?' before
    /// any), 0 for an unknown or ambiguous long name.
    int error_letter() const noexcept { return error_letter_; }
    /// The table entry the last call matched, also when its argument was
    /// wrong; null for a letter, an operand or an unknown name.
    const ::option *long_option() const noexcept { return entry_; }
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
    const ::option *longopts_;
    detail::form form_;
    char *arg_ = nullptr;
    int index_ = 0;
    int error_letter_ = '?';
    const ::option *entry_ = nullptr;
    int diagnostics_ = 1;
};

/// One result of a scan, as the range-for form hands it out.
struct option {
    int letter;              // as next() returns it, never -1
    char *arg;               // as arg() holds it
    const ::option *longopt; // as long_option() holds it: null for a letter
};

/// A scan as a range of options; operands() is there after the loop.
class options {
public:
    options(int argc, char *argv[], const char *optstring, const ::option *longopts = nullptr,
            single_dash dash = single_dash::no) noexcept
        : scan_(argc, argv, optstring, longopts, dash)
    {
    }

    struct end_marker {};
    class iterator {
    public:
        explicit iterator(scanner *s) noexcept : s_(s) { ++*this; }
        option operator*() const noexcept { return current_; }
        iterator &operator++() noexcept
        {
            current_.letter = s_->next();
            current_.arg = s_->arg();
            current_.longopt = s_->long_option();
            return *this;
        }
        bool operator!=(end_marker) const noexcept { return current_.letter != -1; }
        bool operator==(end_marker) const noexcept { return current_.letter == -1; }

    private:
        scanner *s_;
        option current_{-1, nullptr, nullptr};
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
