/* SPDX-License-Identifier: MIT */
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
 *   - optscan_setflags(NULL, OPTSCAN_EXACT_NAMES) takes a name only
 *     written whole: "--verb" is then unknown, and its line suggests
 *     "--verbose".
 *   - An unknown name gets a suggestion when exactly one name is close.
 *   - optscan_setflags(NULL, OPTSCAN_PASS_UNKNOWN) passes on what would be
 *     an unknown option, whole: after the scan argv[optind..] holds it with
 *     the operands, in their order ("-x", "--foo=1", "-vx" with only v
 *     known); in-order mode hands it back as an operand.
 *   - optreset = 1 makes the next call start a new scan of its vector.
 *
 * A scan of its own, for C, in a struct optscan_state: the same three
 * functions with the state first, the variables its fields.
 *
 *     struct optscan_state st = OPTSCAN_STATE_INIT;
 *     while ((c = optscan_getopt(&st, argc, argv, "ab:o:")) != -1)
 *         ... st.optarg, st.optind, st.optopt as above ...
 *
 *   - A state never touches the public variables or another state: scans
 *     may be interleaved, repeated on one vector, or run on several threads.
 *   - Results, diagnostics, the changes to argv and the new-scan rules are
 *     exactly those of getopt, getopt_long and getopt_long_only.
 *
 * Linking the library makes its getopt, getopt_long, getopt_long_only and
 * their variables the program's own, ahead of the C library's; statically
 * linked, only a program that uses one of them gets them.  A build with
 * OPTSCAN_STANDARD_NAMES=OFF has none of them at all, and defines
 * OPTSCAN_NO_STANDARD_NAMES for its users: this header then declares none
 * of them, and the program's getopt is the C library's.
 */
/* Reached again from its own probe for the platform's <getopt.h> below:
 * that name found this file itself (copied in as the program's own
 * <getopt.h>, or through the installed one that forwards here). */
#if defined(OPTSCAN_GETOPT_H) && defined(OPTSCAN_PROBING_GETOPT_H)
#define OPTSCAN_GETOPT_H_IS_OURS
#endif
#ifndef OPTSCAN_GETOPT_H
#define OPTSCAN_GETOPT_H

/* The version of this header; optscan_version() gives the library's. */
#define OPTSCAN_VERSION_MAJOR 1
#define OPTSCAN_VERSION_MINOR 4
#define OPTSCAN_VERSION_PATCH 0
#define OPTSCAN_VERSION (OPTSCAN_VERSION_MAJOR * 10000 + OPTSCAN_VERSION_MINOR * 100 + OPTSCAN_VERSION_PATCH)

#include <limits.h> /* any header of glibc's own defines __GLIBC__ */
#include <stddef.h> /* size_t */
#include <stdio.h>  /* FILE: where the help and the completion scripts go */

/* The C library may declare these functions too, and C++ allows two
 * declarations only when both are noexcept or neither is: glibc's are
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
 * either order; elsewhere the same layout is defined here.  Where the name
 * <getopt.h> finds this header itself, the program's <getopt.h> is this
 * one and it defines them too.  Defining OPTSCAN_NO_PLATFORM_GETOPT_H
 * pretends the platform has no <getopt.h> (the platform's header must
 * then not be included as well). */
#if !defined(OPTSCAN_NO_PLATFORM_GETOPT_H) && defined(__has_include)
#if __has_include(<getopt.h>)
#define OPTSCAN_PROBING_GETOPT_H
#include <getopt.h>
#undef OPTSCAN_PROBING_GETOPT_H
#ifndef OPTSCAN_GETOPT_H_IS_OURS
#define OPTSCAN_PLATFORM_OPTION /* MinGW-w64's has_arg values are no macros */
#endif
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

/* What the library exports; everything else in it is hidden.  A Windows
 * program that uses the library as a DLL must import its variables; the
 * CMake package and the pkg-config file define OPTSCAN_DLL for it.
 * MinGW-w64's <getopt.h> declares the same names without the import,
 * which is why it is seen first, above: after ours it would silently drop
 * it.  Elsewhere the shared library is built with hidden visibility, and
 * these names alone are visible. */
#ifndef OPTSCAN_API
#if defined(_WIN32) && defined(OPTSCAN_DLL)
#ifdef OPTSCAN_BUILDING
#define OPTSCAN_API __declspec(dllexport)
#else
#define OPTSCAN_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) && !defined(_WIN32)
#define OPTSCAN_API __attribute__((visibility("default")))
#else
#define OPTSCAN_API
#endif /* _WIN32 && OPTSCAN_DLL */
#endif /* OPTSCAN_API */

/* The variables.  A MinGW-w64 program imports them whichever kind of the
 * library it links: were a program on the DLL to name them plainly, the
 * link would take them from the C runtime's own scanner, which defines
 * them too, and that with its getopt beside the DLL's.  The static library
 * holds the pointers a DLL's import library gives (__imp_optind, ...). */
#ifndef OPTSCAN_DATA
#if defined(__MINGW32__) && !defined(OPTSCAN_DLL) && !defined(OPTSCAN_BUILDING)
#define OPTSCAN_DATA __declspec(dllimport)
#else
#define OPTSCAN_DATA OPTSCAN_API
#endif /* __MINGW32__ && !OPTSCAN_DLL && !OPTSCAN_BUILDING */
#endif /* OPTSCAN_DATA */

/* The optscan_ functions are the library's own: noexcept in C++ whatever
 * the C library declares. */
#ifdef __cplusplus
#define OPTSCAN_NOEXCEPT noexcept
#else
#define OPTSCAN_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

#ifndef OPTSCAN_NO_STANDARD_NAMES
OPTSCAN_DATA extern char *optarg; /* argument of the last letter, or the operand; else null */
OPTSCAN_DATA extern int optind;   /* index of the next element to scan; first operand at -1 */
OPTSCAN_DATA extern int opterr;   /* nonzero: write diagnostics to stderr (default 1) */
OPTSCAN_DATA extern int optopt;   /* letter of the last error (default '?') */

OPTSCAN_API int getopt(int argc, char *const argv[], const char *optstring) OPTSCAN_NOTHROW;

/* Long options "--name", "--name=value"; *longindex (unless null) is the
 * index of the entry matched.  getopt_long_only also reads "-name". */
OPTSCAN_API int getopt_long(int argc, char *const argv[], const char *optstring, const struct option *longopts,
                            int *longindex) OPTSCAN_NOTHROW;
OPTSCAN_API int getopt_long_only(int argc, char *const argv[], const char *optstring,
                                 const struct option *longopts, int *longindex) OPTSCAN_NOTHROW;
/* Nonzero: the next call of any of the three starts a new scan of the
 * vector it is given, and sets optreset back to 0 (default 0). */
OPTSCAN_DATA extern int optreset;
#endif /* !OPTSCAN_NO_STANDARD_NAMES */

/* One scan: the public fields mean what the variables of the same names
 * mean to getopt, and start with their values.  The rest is the scan in
 * progress, the library's alone: all zero until the first call, so that
 * the first call starts a new scan whatever the vector. */
struct optscan_state {
    char *optarg; /* argument of the last letter, or the operand; else null */
    int optind;   /* index of the next element to scan; first operand at -1 */
    int opterr;   /* nonzero: write diagnostics to stderr (starts at 1) */
    int optopt;   /* letter of the last error (starts at '?') */
    int optreset; /* nonzero: the next call starts a new scan, and clears it */
    struct {
        char **prev_argv;  /* the vector of the scan in progress (identity only) */
        size_t opt_offset; /* next letter inside the element at argv_index; never at its end */
        int prev_argc;     /* its count, as given */
        int argv_index;  /* the scan position */
        int argv_index2; /* where the latest look-ahead stopped; >= any taken argument */
        int nonopt;      /* operands set aside in the last nonopt slots of the vector */
        int dashdash;    /* 1: the scan has met the "--" marker; 2: only a look-ahead passed it */
        int mode;        /* ordering of operands (0 until fixed), whether argv[argc] ends the vector, the flags */
    } private_;
};

/* For a declaration: struct optscan_state st = OPTSCAN_STATE_INIT;
 * constants only, so that C89 takes it too.  The pointers are written as
 * null pointers, never as a bare 0, which strict C++ builds reject. */
#ifdef __cplusplus
#define OPTSCAN_STATE_INIT {nullptr, 0, 1, '?', 0, {nullptr, 0, 0, 0, 0, 0, 0, 0}}
#else
#define OPTSCAN_STATE_INIT {(char *)0, 0, 1, '?', 0, {(char **)0, 0, 0, 0, 0, 0, 0, 0}}
#endif

/* Gives *st the starting values, for a state not made by a declaration. */
OPTSCAN_API void optscan_init(struct optscan_state *st) OPTSCAN_NOEXCEPT;

/* getopt, getopt_long and getopt_long_only on the scan *st: the same
 * results, diagnostics and changes to argv, and the same new-scan rules,
 * with st->optarg, st->optind, st->opterr, st->optopt and st->optreset
 * in place of the variables. */
OPTSCAN_API int optscan_getopt(struct optscan_state *st, int argc, char *const argv[],
                               const char *optstring) OPTSCAN_NOEXCEPT;
OPTSCAN_API int optscan_getopt_long(struct optscan_state *st, int argc, char *const argv[], const char *optstring,
                                    const struct option *longopts, int *longindex) OPTSCAN_NOEXCEPT;
OPTSCAN_API int optscan_getopt_long_only(struct optscan_state *st, int argc, char *const argv[],
                                         const char *optstring, const struct option *longopts,
                                         int *longindex) OPTSCAN_NOEXCEPT;

/* Scan flags, for optscan_setflags.  A state or a program starts with none. */
#define OPTSCAN_EXACT_NAMES 1 /* a long name matches only written whole: no abbreviations */
/* Since 1.3.0: an element that would be an unknown option is passed on
 * whole, as an operand of the scan's ordering, with no line and no '?'
 * (a cluster with any unknown letter among those it would hand out, too);
 * a stop-mode look-ahead stops at one.  For a wrapper, with exact names. */
#define OPTSCAN_PASS_UNKNOWN 2

/* Sets the flags of the scan *st, or with a null st those of getopt,
 * getopt_long and getopt_long_only (one setting for the process, as
 * opterr is), and returns the flags they had; -1 for a bit it does not
 * know, and nothing changes.  They hold across new scans and optreset
 * until set again. */
OPTSCAN_API int optscan_setflags(struct optscan_state *st, int flags) OPTSCAN_NOEXCEPT;

/* Wide-character scans, for a program that takes wchar_t *argv[] (wmain
 * on Windows): the same rules, results, diagnostics and changes to argv,
 * over wchar_t.  A letter is a code unit, the result its value, which may
 * exceed 255; where wchar_t has 16 bits, a surrogate pair, in an element as
 * in the option string, is one letter, the character's value
 * (0x10000..0x10FFFF).  The diagnostics name the program and the option in
 * their own characters: on Windows as UTF-16 to a console, as UTF-8 to
 * anything else; elsewhere in the locale's multibyte encoding (LC_CTYPE),
 * with '?' for a character it cannot write.
 *
 *     struct optscan_wstate st = OPTSCAN_WSTATE_INIT;
 *     while ((c = optscan_wgetopt(&st, argc, argv, L"ab:o:")) != -1)
 *         ... st.optarg (a wchar_t *), st.optind, st.optopt ...
 */
struct optscan_woption {
    const wchar_t *name; /* the long name, without dashes; null ends a table */
    int has_arg;         /* no_argument, required_argument or optional_argument */
    int *flag;           /* null: the call returns val; else *flag = val, and 0 */
    int val;
};

/* The fields of struct optscan_state, over wide elements. */
struct optscan_wstate {
    wchar_t *optarg; /* argument of the last letter, or the operand; else null */
    int optind;      /* index of the next element to scan; first operand at -1 */
    int opterr;      /* nonzero: write diagnostics to stderr (starts at 1) */
    int optopt;      /* letter of the last error (starts at '?') */
    int optreset;    /* nonzero: the next call starts a new scan, and clears it */
    struct {
        wchar_t **prev_argv; /* the vector of the scan in progress (identity only) */
        size_t opt_offset;   /* next letter inside the element at argv_index; never at its end */
        int prev_argc;       /* its count, as given */
        int argv_index;      /* the scan position */
        int argv_index2;     /* where the latest look-ahead stopped; >= any taken argument */
        int nonopt;          /* operands set aside in the last nonopt slots of the vector */
        int dashdash;        /* 1: the scan has met the "--" marker; 2: only a look-ahead passed it */
        int mode;            /* ordering of operands (0 until fixed), whether argv[argc] ends the vector, the flags */
    } private_;
};

#ifdef __cplusplus
#define OPTSCAN_WSTATE_INIT {nullptr, 0, 1, '?', 0, {nullptr, 0, 0, 0, 0, 0, 0, 0}}
#else
#define OPTSCAN_WSTATE_INIT {(wchar_t *)0, 0, 1, '?', 0, {(wchar_t **)0, 0, 0, 0, 0, 0, 0, 0}}
#endif

/* optscan_init, optscan_getopt, optscan_getopt_long,
 * optscan_getopt_long_only and optscan_setflags on a wide state; there
 * are no wide standard names, so optscan_wsetflags needs a state. */
OPTSCAN_API void optscan_winit(struct optscan_wstate *st) OPTSCAN_NOEXCEPT;
OPTSCAN_API int optscan_wgetopt(struct optscan_wstate *st, int argc, wchar_t *const argv[],
                                const wchar_t *optstring) OPTSCAN_NOEXCEPT;
OPTSCAN_API int optscan_wgetopt_long(struct optscan_wstate *st, int argc, wchar_t *const argv[],
                                     const wchar_t *optstring, const struct optscan_woption *longopts,
                                     int *longindex) OPTSCAN_NOEXCEPT;
OPTSCAN_API int optscan_wgetopt_long_only(struct optscan_wstate *st, int argc, wchar_t *const argv[],
                                          const wchar_t *optstring, const struct optscan_woption *longopts,
                                          int *longindex) OPTSCAN_NOEXCEPT;
OPTSCAN_API int optscan_wsetflags(struct optscan_wstate *st, int flags) OPTSCAN_NOEXCEPT;

/* The library's version, "MAJOR.MINOR.PATCH": a program can compare it
 * with the OPTSCAN_VERSION_ macros of the header it was built with. */
OPTSCAN_API const char *optscan_version(void) OPTSCAN_NOEXCEPT;

/* Help and shell completions from the option string and the table, which
 * stay the truth of what is scanned; the docs only describe.  A letter and
 * an entry are one option when the option string holds the letter, the
 * entry's flag is null and its val is the letter: its doc names either.
 *
 *     static const struct optscan_doc docs[] = {
 *         {"-o", "FILE", NULL, "write to FILE"},
 *         {"--color", "WHEN", "auto always never", "colour the output"},
 *         {NULL, NULL, NULL, NULL},
 *     };
 *     optscan_help(stdout, "o:", longopts, docs, 0);
 *
 * Each function that writes flushes out, and gives 0, or -1 when a write
 * failed.  They allocate nothing, and a program that calls none of them
 * links none of their code. */
struct optscan_doc {
    const char *option; /* "-o" or "--output": the option it describes; null ends the docs */
    const char *arg;    /* the argument's name as shown ("FILE"), or null */
    const char *values; /* the words the argument may be ("auto always never"), or null */
    const char *text;   /* what the option does */
};

/* Writes one entry per doc, its synopsis and its text wrapped at blanks
 * within width columns (0: COLUMNS when it holds a number from 20 up, else
 * the width of the terminal out is, else 80). */
OPTSCAN_API int optscan_help(FILE *out, const char *optstring, const struct option *table,
                             const struct optscan_doc *docs, int width) OPTSCAN_NOEXCEPT;
/* Writes the completion script of prog for shell "bash", "zsh" or "fish";
 * -1, having written nothing, for another shell. */
OPTSCAN_API int optscan_completion(FILE *out, const char *shell, const char *prog, const char *optstring,
                                   const struct option *table, const struct optscan_doc *docs) OPTSCAN_NOEXCEPT;
/* Since 1.4.0: the same, for a program that scans with the flags of
 * optscan_setflags (OPTSCAN_EXACT_NAMES: the script takes no abbreviation
 * either; OPTSCAN_PASS_UNKNOWN: an unknown option is an operand); -1,
 * having written nothing, for a bit it does not know. */
OPTSCAN_API int optscan_completion_flags(FILE *out, const char *shell, const char *prog, const char *optstring,
                                         const struct option *table, const struct optscan_doc *docs,
                                         int flags) OPTSCAN_NOEXCEPT;
/* Null when every option has exactly one doc and every doc names an option;
 * else the first option at fault, as a doc names it ("-i", "--nothing"),
 * the options before the docs.  The name of an option without a doc is
 * the library's, until the next call. */
OPTSCAN_API const char *optscan_doc_check(const char *optstring, const struct option *table,
                                          const struct optscan_doc *docs) OPTSCAN_NOEXCEPT;

/* The help and the docs' check of a wide table (since 1.4.0): the same
 * rules over wchar_t, for a wmain program that scans with struct
 * optscan_woption; the help is written to out in UTF-8. */
struct optscan_wdoc {
    const wchar_t *option; /* L"-o" or L"--output"; null ends the docs */
    const wchar_t *arg;
    const wchar_t *values;
    const wchar_t *text;
};
OPTSCAN_API int optscan_whelp(FILE *out, const wchar_t *optstring, const struct optscan_woption *table,
                              const struct optscan_wdoc *docs, int width) OPTSCAN_NOEXCEPT;
OPTSCAN_API const wchar_t *optscan_wdoc_check(const wchar_t *optstring, const struct optscan_woption *table,
                                              const struct optscan_wdoc *docs) OPTSCAN_NOEXCEPT;

/* Since 1.4.0: what the scan found wrong, as data, for a program that
 * words its own messages (opterr = 0) or shows the library's line
 * elsewhere.  Each kind names the English line the scan writes for it,
 * after "prog: ", with the option as written:
 *
 *     OPTSCAN_UNKNOWN_LETTER          invalid option -- x
 *                                     invalid option -- f; did you mean '--fmt'?
 *     OPTSCAN_LETTER_NEEDS_ARGUMENT   option requires an argument -- o
 *     OPTSCAN_UNKNOWN_NAME            unknown option '--colr'
 *                                     unknown option '--colr'; did you mean '--color'?
 *     OPTSCAN_AMBIGUOUS_NAME          ambiguous option '--co' (--color, --columns)
 *     OPTSCAN_NAME_NEEDS_ARGUMENT     option '--output' requires an argument
 *     OPTSCAN_NAME_TAKES_NO_ARGUMENT  option '--verbose' takes no argument
 *
 *     opterr = 0;
 *     while ((c = getopt_long(argc, argv, "vo:", longopts, NULL)) != -1)
 *         if (c == '?') {
 *             const struct optscan_report *r = optscan_lastreport();
 *             ... r->kind, r->element + r->start up to r->end ...
 *         }
 */
#define OPTSCAN_UNKNOWN_LETTER 1
#define OPTSCAN_LETTER_NEEDS_ARGUMENT 2
#define OPTSCAN_UNKNOWN_NAME 3
#define OPTSCAN_AMBIGUOUS_NAME 4
#define OPTSCAN_NAME_NEEDS_ARGUMENT 5
#define OPTSCAN_NAME_TAKES_NO_ARGUMENT 6

/* One problem, of a narrow or a wide scan: positions count units of the
 * element, and the pointers of the other character type are null.  The
 * pointers point into the program's vector and table.  Later releases may
 * add fields at the end: read it through optscan_lastreport's pointer. */
struct optscan_report {
    int kind;      /* OPTSCAN_UNKNOWN_LETTER ...; 0 until a problem */
    int index;     /* the element's index in argv as the vector stands when the call returns */
    size_t start;  /* where the option starts in the element: its letter, or its name after the dashes */
    size_t end;    /* one past its end: past the letter, or the name up to '=' or the element's end */
    size_t value;  /* where a value written after '=' starts, for a name; else 0 */
    int dashes;    /* the dashes in front of the option: 1 or 2 */
    int letter;    /* the letter's value, for a letter's problem (-1: a unit that is no character); else 0 */
    int entry;     /* the table entry matched, for a name's argument problem; else -1 */
    int suggestion; /* the table entry the line suggests ("did you mean"); else -1 */
    const char *prog;            /* argv[0] of a narrow scan, null for none */
    const char *element;         /* argv[index] of a narrow scan */
    const struct option *table;  /* the narrow scan's table, or null */
    const wchar_t *wprog;        /* the same three of a wide scan */
    const wchar_t *welement;
    const struct optscan_woption *wtable;
};

/* The report of the last problem that a scan of the calling thread found,
 * through any interface, with opterr on or off; a call that finds none
 * leaves it as it was, as errno.  Never null: kind is 0 before the first
 * problem.  It holds until the thread's next problem. */
OPTSCAN_API const struct optscan_report *optscan_lastreport(void) OPTSCAN_NOEXCEPT;
/* Writes the line the scan writes to standard error for the report of a
 * narrow scan (the program's name, the text and the newline) into buf, as
 * snprintf does: at most size bytes, the last a NUL when size > 0, and
 * returns the length of the whole line.  optscan_wmessage does the same
 * in wide characters for the report of a wide scan.  Either gives 0, and
 * an empty string, for a report of the other type or of no problem. */
OPTSCAN_API size_t optscan_message(char *buf, size_t size, const struct optscan_report *r) OPTSCAN_NOEXCEPT;
OPTSCAN_API size_t optscan_wmessage(wchar_t *buf, size_t size, const struct optscan_report *r) OPTSCAN_NOEXCEPT;
/* The entries an ambiguous name could mean, in the order the line lists
 * them: the first after entry `after` (-1 for the first of all), or -1
 * when there is none, and for a report of another kind.
 *
 *     for (i = optscan_ambiguous(r, -1); i >= 0; i = optscan_ambiguous(r, i)) ... longopts[i] ... */
OPTSCAN_API int optscan_ambiguous(const struct optscan_report *r, int after) OPTSCAN_NOEXCEPT;

#ifdef __cplusplus
} /* extern "C" */
#endif

#ifdef __cplusplus
/* Scanner objects for C++17 and later: each holds a scan of its own, with
 * the same results as getopt (or getopt_long, given a table), and never
 * touches the public variables or another object, so scans may be
 * interleaved, repeated or run on several threads.  Under C++11 and C++14
 * the header declares the C interface alone.
 *
 *     optscan::options opts(argc, argv, "ab:o:");
 *     for (auto [letter, arg] : opts)
 *         switch (letter) {
 *         case 'o': out = arg; break;
 *         case '?': return usage();
 *         }
 *     for (char *operand : opts.operands()) ...
 *
 * With a table, a loop value's longopt member points at the entry that
 * matched, null for a letter: optscan::options opts(argc, argv, "vo:",
 * longopts); for (auto opt : opts) ... opt.longopt ...  Long names only
 * written whole: optscan::options(argc, argv, "vo:", longopts,
 * optscan::single_dash::no, OPTSCAN_EXACT_NAMES).  The same over wchar_t
 * elements: optscan::wscanner and optscan::woptions, with a table of
 * optscan_woption (int wmain(int argc, wchar_t *argv[]) { for (auto [letter,
 * arg] : optscan::woptions(argc, argv, L"vo:")) ... }).
 *
 * MSVC reports its standard in _MSVC_LANG; its __cplusplus stays 199711L
 * unless asked otherwise.  The objects need the C++ library; the library's
 * own sources (OPTSCAN_BUILDING) need neither, and where a C runtime comes
 * without a C++ library, C++ gets the C interface alone. */
#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) >= 201703L && !defined(OPTSCAN_BUILDING)
#if __has_include(<utility>)
#define OPTSCAN_CXX_OBJECTS_
#endif
#endif
#ifdef OPTSCAN_CXX_OBJECTS_
/* C++ linkage, whatever block the header is included in: older code
 * includes C headers inside extern "C" { } of its own. */
extern "C++" {
#include <cstddef>     /* std::size_t */
#include <string_view> /* std::basic_string_view: what a report names */
#include <type_traits> /* std::integral_constant, for std::tuple_size; std::false_type */
#include <utility>     /* std::tuple_size and std::tuple_element, where structured bindings look */

namespace optscan {

/* Whether "-name" may stand for "--name" too, as with getopt_long_only. */
enum class single_dash : bool { no, yes };

namespace detail {
/* What a scan over Char needs of the C interface: its state, its table and
 * its functions. */
template <class Char> struct chars;
template <> struct chars<char> {
    using state = optscan_state;
    using table = ::option;
    static state start() noexcept { return OPTSCAN_STATE_INIT; }
    static int next(state *st, int argc, char **argv, const char *optstring, const table *names,
                    single_dash dash, int *index) noexcept
    {
        return dash == single_dash::yes ? optscan_getopt_long_only(st, argc, argv, optstring, names, index)
               : names != nullptr    ? optscan_getopt_long(st, argc, argv, optstring, names, index)
                                        : optscan_getopt(st, argc, argv, optstring);
    }
    static int setflags(state *st, int flags) noexcept { return optscan_setflags(st, flags); }
    static const char *element(const optscan_report &r) noexcept { return r.element; }
    static const table *entries(const optscan_report &r) noexcept { return r.table; }
    static std::size_t message(char *buf, std::size_t size, const optscan_report &r) noexcept
    {
        return optscan_message(buf, size, &r);
    }
};
template <> struct chars<wchar_t> {
    using state = optscan_wstate;
    using table = optscan_woption;
    static state start() noexcept { return OPTSCAN_WSTATE_INIT; }
    static int next(state *st, int argc, wchar_t **argv, const wchar_t *optstring, const table *names,
                    single_dash dash, int *index) noexcept
    {
        return dash == single_dash::yes ? optscan_wgetopt_long_only(st, argc, argv, optstring, names, index)
               : names != nullptr    ? optscan_wgetopt_long(st, argc, argv, optstring, names, index)
                                        : optscan_wgetopt(st, argc, argv, optstring);
    }
    static int setflags(state *st, int flags) noexcept { return optscan_wsetflags(st, flags); }
    static const wchar_t *element(const optscan_report &r) noexcept { return r.welement; }
    static const table *entries(const optscan_report &r) noexcept { return r.wtable; }
    static std::size_t message(wchar_t *buf, std::size_t size, const optscan_report &r) noexcept
    {
        return optscan_wmessage(buf, size, &r);
    }
};
} /* namespace detail */

/* Since 1.4.0: a scanner's last problem, as optscan_lastreport gives it,
 * in the scanner's own types: false until the scanner has one.
 *
 *     if (auto r = opts.scan().report())
 *         std::cerr << "bad option " << r.written() << '\n';
 */
template <class Char> class basic_report {
    using chars = detail::chars<Char>;

public:
    using table = typename chars::table;
    using string_view = std::basic_string_view<Char>;

    basic_report() noexcept = default;
    explicit basic_report(const optscan_report &r) noexcept : r_(r) {}

    explicit operator bool() const noexcept { return r_.kind != 0; }
    /* OPTSCAN_UNKNOWN_LETTER ...; 0 for none. */
    int kind() const noexcept { return r_.kind; }
    /* The element's index in argv, as the scan left the vector. */
    int index() const noexcept { return r_.index; }
    /* The element as the user wrote it. */
    string_view element() const noexcept { return r_.kind != 0 ? string_view(chars::element(r_)) : string_view(); }
    /* The option as written: a letter's units, or a name without its
     * dashes, up to '='. */
    string_view written() const noexcept { return element().substr(r_.start, r_.end - r_.start); }
    /* The value written after '=', empty when none was. */
    string_view value() const noexcept { return r_.value != 0 ? element().substr(r_.value) : string_view(); }
    int dashes() const noexcept { return r_.dashes; }
    /* The letter's value, for a letter's problem; else 0. */
    int letter() const noexcept { return r_.letter; }
    /* The entry matched (an argument problem) and the one suggested, or null. */
    const table *entry() const noexcept { return r_.entry >= 0 ? chars::entries(r_) + r_.entry : nullptr; }
    const table *suggestion() const noexcept
    {
        return r_.suggestion >= 0 ? chars::entries(r_) + r_.suggestion : nullptr;
    }
    /* The library's line for it, as optscan_message writes it. */
    std::size_t message(Char *buf, std::size_t size) const noexcept { return chars::message(buf, size, r_); }
    /* The report as the C interface has it (optscan_ambiguous walks it). */
    const optscan_report &c_report() const noexcept { return r_; }

private:
    optscan_report r_{};
};
using report = basic_report<char>;
using wreport = basic_report<wchar_t>;

/* A scan of one vector: next() gives what getopt would, call by call, or
 * with a table what getopt_long (or, single_dash::yes, getopt_long_only)
 * would.  scanner scans char elements, wscanner wchar_t ones. */
template <class Char> class basic_scanner {
    using chars = detail::chars<Char>;

public:
    using table = typename chars::table; /* ::option, or optscan_woption */

    /* argv must outlive the scanner, and so must the table; permute mode
     * reorders argv's pointers.  With no table and single_dash::no, long
     * names are not read at all, as with getopt.  scan_flags are those of
     * optscan_setflags (OPTSCAN_EXACT_NAMES, OPTSCAN_PASS_UNKNOWN); with a
     * bit it does not know, the scanner has none. */
    basic_scanner(int argc, Char *argv[], const Char *optstring, const table *names = nullptr,
                  single_dash dash = single_dash::no, int scan_flags = 0) noexcept
        : argc_(argc), argv_(argv), optstring_(optstring), longopts_(names), dash_(dash)
    {
        if (scan_flags != 0)
            chars::setflags(&state_, scan_flags);
    }

    /* The letter (1..255 for char) or the matched entry's result, '?' on
     * an error, 1 for an in-order operand, -1 at the end. */
    int next() noexcept
    {
        int index = -1; /* stays -1 unless an entry matched */
        const int r = chars::next(&state_, argc_, argv_, optstring_, longopts_, dash_, &index);
        index_ = index;
        if (r == '?')
            take_report();
        return r;
    }

    /* The argument of the last option, or the in-order operand; else null. */
    Char *arg() const noexcept { return state_.optarg; }
    /* What optind would hold: after -1, the index of the first operand. */
    int index() const noexcept { return state_.optind; }
    /* What optopt would hold: the letter of the last error ('?' before
     * any), 0 for an unknown or ambiguous long name. */
    int error_letter() const noexcept { return state_.optopt; }
    /* The table entry the last call matched, also when its argument was
     * wrong; null for a letter, an operand or an unknown name. */
    const table *long_option() const noexcept { return index_ >= 0 ? longopts_ + index_ : nullptr; }
    /* Since 1.4.0: the scanner's own last problem; false before one. */
    const basic_report<Char> &report() const noexcept { return report_; }
    /* Diagnostics on standard error, on by default (opterr). */
    void diagnostics(bool on) noexcept { state_.opterr = on; }
    /* Sets the scan flags as optscan_setflags does, and returns the old
     * ones, or -1 for a bit it does not know. */
    int flags(int scan_flags) noexcept { return chars::setflags(&state_, scan_flags); }

    /* The operands once next() has returned -1: argv[index()] up to the
     * vector's end, argv[argc] or an earlier null element, as the scan
     * found it. */
    struct operand_range {
        Char **first, **last;
        Char **begin() const noexcept { return first; }
        Char **end() const noexcept { return last; }
    };
    operand_range operands() const noexcept
    {
        if (argc_ <= 0 || index() <= 0 || index() > argc_)
            return {argv_, argv_};
        Char **const first = argv_ + index();
        Char **last = first;
        while (last != argv_ + argc_ && *last != nullptr)
            ++last;
        return {first, last};
    }

private:
    /* After a '?', the thread's report is this scan's when it names an
     * element of this vector; a '?' that is a letter of the option string
     * leaves the object's report as it was, unless that element is the
     * one of a problem that the thread's last report names. */
#if defined(__GNUC__)
    [[gnu::cold, gnu::noinline]]
#endif
    void take_report() noexcept
    {
        const optscan_report &r = *optscan_lastreport();
        if (r.kind != 0 && r.index > 0 && r.index < argc_ && chars::element(r) == argv_[r.index])
            report_ = basic_report<Char>(r);
    }

    typename chars::state state_ = chars::start();
    int argc_;
    Char **argv_;
    const Char *optstring_;
    const table *longopts_;
    single_dash dash_;
    int index_ = -1; /* the entry the last call matched, or -1 */
    basic_report<Char> report_{};
};
using scanner = basic_scanner<char>;
using wscanner = basic_scanner<wchar_t>;

/* One result of a scan, as the range-for form hands it out.  As a tuple it
 * is the pair letter, arg, so that "auto [letter, arg] = opt" binds those
 * two; longopt is a member only, null unless given, so that {'a', nullptr}
 * sets all three. */
template <class Char> struct basic_option {
    int letter;                                                   /* as next() returns it, never -1 */
    Char *arg;                                                    /* as arg() holds it */
    const typename basic_scanner<Char>::table *longopt = nullptr; /* as long_option() holds it: null for a letter */
};
using option = basic_option<char>;
using woption = basic_option<wchar_t>;

namespace detail {
template <class T> struct is_option : std::false_type {};
template <class Char> struct is_option<basic_option<Char>> : std::true_type {};
} /* namespace detail */

/* The tuple elements of an option, as std::get gives those of a pair:
 * references into it, of its own value category and constness. */
template <std::size_t I, class Option,
          std::enable_if_t<detail::is_option<std::remove_cv_t<std::remove_reference_t<Option>>>::value, int> = 0>
constexpr decltype(auto) get(Option &&opt) noexcept
{
    static_assert(I < 2, "an option's tuple elements are letter and arg");
    if constexpr (I == 0)
        return (static_cast<Option &&>(opt).letter);
    else
        return (static_cast<Option &&>(opt).arg);
}

/* A scan as a range of options; operands() is there after the loop. */
template <class Char> class basic_options {
public:
    using scanner_type = basic_scanner<Char>;
    using option_type = basic_option<Char>;

    basic_options(int argc, Char *argv[], const Char *optstring, const typename scanner_type::table *names = nullptr,
                  single_dash dash = single_dash::no, int scan_flags = 0) noexcept
        : scan_(argc, argv, optstring, names, dash, scan_flags)
    {
    }

    struct end_marker {};
    class iterator {
    public:
        explicit iterator(scanner_type *s) noexcept : s_(s) { ++*this; }
        option_type operator*() const noexcept { return current_; }
        iterator &operator++() noexcept
        {
            current_.letter = s_->next();
            current_.arg = s_->arg();
            current_.longopt = s_->long_option();
            return *this;
        }
        bool operator!=(end_marker) const noexcept { return current_.letter != -1; }
        bool operator==(end_marker) const noexcept { return current_.letter == -1; }
        friend bool operator!=(end_marker, const iterator &i) noexcept { return i.current_.letter != -1; }
        friend bool operator==(end_marker, const iterator &i) noexcept { return i.current_.letter == -1; }

    private:
        scanner_type *s_;
        option_type current_{-1, nullptr, nullptr};
    };

    /* Starts the scan: a range is walked once. */
    iterator begin() noexcept { return iterator(&scan_); }
    end_marker end() const noexcept { return {}; }

    scanner_type &scan() noexcept { return scan_; }
    /* Since 1.4.0: the scan's last problem, as scan().report(). */
    const basic_report<Char> &report() const noexcept { return scan_.report(); }
    typename scanner_type::operand_range operands() const noexcept { return scan_.operands(); }

private:
    scanner_type scan_;
};
using options = basic_options<char>;
using woptions = basic_options<wchar_t>;

} /* namespace optscan */

namespace std {
template <class Char> struct tuple_size<optscan::basic_option<Char>> : integral_constant<size_t, 2> {};
template <class Char> struct tuple_element<0, optscan::basic_option<Char>> {
    using type = int;
};
template <class Char> struct tuple_element<1, optscan::basic_option<Char>> {
    using type = Char *;
};
} /* namespace std */
} /* extern "C++" */
#endif /* C++17 */
#endif /* __cplusplus */

#endif /* OPTSCAN_GETOPT_H */
