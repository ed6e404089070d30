/* SPDX-License-Identifier: MIT */
/* A C program that scans two vectors with a state each, one of them with
 * exact long names.  With the standard names it uses none of them, so that
 * a static link brings none of them in (see standard-names.cmake), the
 * flags' code included.  Against a library built without
 * them (OPTSCAN_NO_STANDARD_NAMES) its getopt is the C library's, which
 * has no look-ahead: "-o" takes the "-a" behind it. */
#define _POSIX_C_SOURCE 200809L /* getopt from <unistd.h>, even in strict C */
#include <optscan/getopt.h>
#ifdef OPTSCAN_NO_STANDARD_NAMES
#include <unistd.h>
#endif

#include <stdio.h>  /* fprintf: name the first mismatch */
#include <string.h> /* strcmp */

static int same(const char *a, const char *b) { return a && b ? strcmp(a, b) == 0 : a == b; }

int main(void)
{
    static char p[] = "p", o[] = "-o", a[] = "-a", x[] = "x", q[] = "q", v[] = "-v";
    static char *line[] = {p, o, a, x, 0}, *file[] = {q, v, x, 0};
    struct optscan_state s = OPTSCAN_STATE_INIT, t;
    int r1, r2, r3, r4, names;

    optscan_init(&t);
    if (optscan_setflags(&t, OPTSCAN_EXACT_NAMES) != 0 ||
        optscan_setflags(&t, OPTSCAN_EXACT_NAMES) != OPTSCAN_EXACT_NAMES) {
        fprintf(stderr, "a state's flags not set\n");
        return 1;
    }
    /* The standard names' flags: a library without them has none to set. */
    names = optscan_setflags(0, 0);
#ifdef OPTSCAN_NO_STANDARD_NAMES
    if (names != -1) {
#else
    if (names != 0) {
#endif
        fprintf(stderr, "the standard names' flags: %d\n", names);
        return 1;
    }
    /* One call on each in turn: each state keeps its place. */
    r1 = optscan_getopt(&s, 4, line, "o:a");
    r2 = optscan_getopt(&t, 3, file, "v");
    if (r1 != 'o' || !same(s.optarg, "x") || s.optind != 2 || r2 != 'v' || t.optind != 2) {
        fprintf(stderr, "first calls: %d \"%s\" @%d, %d @%d\n", r1, s.optarg ? s.optarg : "(null)", s.optind, r2,
                t.optind);
        return 1;
    }
    r3 = optscan_getopt(&s, 4, line, "o:a");
    r4 = optscan_getopt(&t, 3, file, "v");
    if (r3 != 'a' || s.optind != 4 || r4 != -1 || t.optind != 2 || optscan_getopt(&s, 4, line, "o:a") != -1) {
        fprintf(stderr, "second calls: %d @%d, %d @%d\n", r3, s.optind, r4, t.optind);
        return 1;
    }
#ifdef OPTSCAN_NO_STANDARD_NAMES
    {
        static char *again[] = {p, o, a, x, 0};
        /* optind starts at 1 in most C libraries, at 0 in newlib's as in
         * this library: the look-ahead alone tells them apart. */
        int initial = optind, r = getopt(4, again, "o:a");
        if ((initial != 1 && initial != 0) || r != 'o' || !same(optarg, "-a")) {
            fprintf(stderr, "getopt is not the C library's: optind %d at first, %d \"%s\"\n", initial, r,
                    optarg ? optarg : "(null)");
            return 1;
        }
    }
#endif
    return 0;
}
