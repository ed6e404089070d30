/* SPDX-License-Identifier: MIT */
/* A program that selects the C library's declarations with a feature
 * macro (given on the command line, ahead of every header) and sees the
 * C library's <unistd.h> before or after ours (SYSTEM_FIRST): its call of
 * getopt, getopt_long and getopt_long_only must reach the library's
 * scanner all the same.  Compiled as C, and as C++ through feature.cpp. */
#ifdef SYSTEM_FIRST
#include <unistd.h>
#include <optscan/getopt.h>
#else
#include <optscan/getopt.h>
#include <unistd.h>
#endif

#include <stdio.h>
#include <string.h>

/* A long option's separated argument comes by the same look-ahead, which
 * passes over the "-a" in between.  Each scan has a vector of its own: one
 * at the same address with the same count would go on with the last scan. */
static int long_look_ahead(int only, char **argv)
{
    static const struct option longopts[] = {{"out", required_argument, 0, 'o'}, {0, 0, 0, 0}};
    int r = only ? getopt_long_only(4, argv, "a", longopts, 0) : getopt_long(4, argv, "a", longopts, 0);
    if (r != 'o' || optarg == 0 || strcmp(optarg, "x") != 0 || optind != 2) {
        fprintf(stderr, "%s: not this library's scanner: %d \"%s\" @%d\n", argv[1], r, optarg ? optarg : "(null)",
                optind);
        return 1;
    }
    return 0;
}

int main(void)
{
    static char p[] = "p", o[] = "-o", a[] = "-a", x[] = "x", dashes[] = "--out", dash[] = "-out";
    static char *argv[] = {p, o, a, x, 0}, *long_argv[] = {p, dashes, a, x, 0}, *long_only_argv[] = {p, dash, a, x, 0};
    int r1, ind1, r2, ind2, r3;
    const char *arg1;

    /* Only the look-ahead gives "-o" the "x" behind "-a", and scans "-a"
     * afterwards. */
    r1 = getopt(4, argv, "o:a");
    arg1 = optarg;
    ind1 = optind;
    r2 = getopt(4, argv, "o:a");
    ind2 = optind;
    r3 = getopt(4, argv, "o:a");
    if (r1 != 'o' || arg1 == 0 || strcmp(arg1, "x") != 0 || ind1 != 2 || r2 != 'a' || ind2 != 4 || r3 != -1 ||
        optind != 4) {
        fprintf(stderr, "not this library's scanner: %d \"%s\" @%d, %d @%d, %d @%d\n", r1, arg1 ? arg1 : "(null)",
                ind1, r2, ind2, r3, optind);
        return 1;
    }
    return long_look_ahead(0, long_argv) + long_look_ahead(1, long_only_argv);
}
