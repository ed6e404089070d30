/* SPDX-License-Identifier: MIT */
/* A program that names no header of optscan's: it includes <getopt.h>, and
 * the directory that comes first on its include path holds optscan's
 * header under that name (copied in, or the installed one that forwards).
 * It must get struct option and the has_arg values from it, and the
 * library's scanner, which the look-ahead tells from any other; the C
 * library's <unistd.h> comes first, or after with UNISTD_AFTER. */
#define _POSIX_C_SOURCE 200809L /* strict C: <unistd.h> declares getopt too */
#ifndef UNISTD_AFTER
#include <unistd.h>
#endif
#include <getopt.h>
#ifdef UNISTD_AFTER
#include <unistd.h>
#endif
#ifndef OPTSCAN_GETOPT_H
#error "<getopt.h> is not optscan's header"
#endif

#include <stdio.h>  /* fprintf: name the first mismatch */
#include <string.h> /* strcmp */

static char p[] = "p", a[] = "-a", b[] = "-b", x[] = "x", y[] = "y", out[] = "--out", z[] = "z";
static char *elements[] = {p, a, b, x, out, y, z, 0};

/* "-a" takes "x" from behind "-b", "-b" takes "y" from behind "--out",
 * which takes "z". */
static const struct {
    int result;
    const char *arg;
    int ind;
} want[] = {
    {'a', "x", 2}, {'b', "y", 4}, {'o', "z", 7}, {-1, 0, 7},
};

int main(void)
{
    static const struct option longopts[] = {{"out", required_argument, 0, 'o'},
                                             {"all", no_argument, 0, 'A'},
                                             {"color", optional_argument, 0, 'c'},
                                             {0, 0, 0, 0}};
    int argc = (int)(sizeof elements / sizeof elements[0]) - 1;
    size_t i;

    if (optind != 0) {
        fprintf(stderr, "initial optind %d: not optscan's scanner\n", optind);
        return 1;
    }
    for (i = 0; i < sizeof want / sizeof want[0]; ++i) {
        int r = getopt_long(argc, elements, "a:b:", longopts, 0);
        int arg_ok = want[i].arg ? optarg && strcmp(optarg, want[i].arg) == 0 : !optarg;
        if (r != want[i].result || !arg_ok || optind != want[i].ind) {
            fprintf(stderr, "call %d: got %d \"%s\" optind %d, want %d \"%s\" optind %d\n", (int)i + 1, r,
                    optarg ? optarg : "(null)", optind, want[i].result, want[i].arg ? want[i].arg : "(null)",
                    want[i].ind);
            return 1;
        }
    }
    return 0;
}
