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
 *     with optarg at it; "+..." (or any string while POSIXLY_CORRECT is set)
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

#ifdef __cplusplus
extern "C" {
#endif

extern char *optarg; /* argument of the last letter, or the operand; else null */
extern int optind;   /* index of the next element to scan; first operand at -1 */
extern int opterr;   /* nonzero: write diagnostics to stderr (default 1) */
extern int optopt;   /* letter of the last error (default '?') */

/* The C library's own declaration carries an exception specification in
 * C++; ours must match it so that both may be seen, in either order. */
#ifdef __cplusplus
int getopt(int argc, char *const argv[], const char *optstring) noexcept;
#else
int getopt(int argc, char *const argv[], const char *optstring);
#endif

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* OPTSCAN_GETOPT_H */
