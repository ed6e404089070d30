/* SPDX-License-Identifier: MIT */
/* A C program that knows only the standard interface.  It must see the
 * library's getopt and variables, not the C library's: the initial optind
 * of 0 and the look-ahead tell them apart. */
#include <optscan/getopt.h>

/* Still the system's own header, where the system has one (MSVC's has
 * none): the library's source directory must not be on the include path,
 * where its getopt.h would take this one's place. */
#if defined(__has_include)
#if __has_include(<getopt.h>)
#include <getopt.h>
#endif
#endif
#if defined(__linux__) && !defined(no_argument)
#error "<getopt.h> is not the system's header"
#endif

#include <stdio.h>  /* fprintf: name the first mismatch */
#include <string.h> /* strcmp */

static char *elements[] = {"p", "in", "-o", "-a", "out", "more", 0};

/* In-order mode, so that POSIXLY_CORRECT cannot change the order.  "-o"
 * takes "out" from behind "-a", which is scanned afterwards. */
static const struct {
    int result;
    const char *arg;
    int ind;
} want[] = {
    {1, "in", 2}, {'o', "out", 3}, {'a', 0, 5}, {1, "more", 6}, {-1, 0, 6},
};

int main(void)
{
    int argc = (int)(sizeof elements / sizeof elements[0]) - 1;
    size_t i;

    if (optind != 0 || opterr != 1 || optopt != '?' || optarg != 0) {
        fprintf(stderr, "initial values: optind %d opterr %d optopt %d optarg %s\n", optind, opterr, optopt,
                optarg ? optarg : "(null)");
        return 1;
    }
    for (i = 0; i < sizeof want / sizeof want[0]; ++i) {
        int r = getopt(argc, elements, "-o:a");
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
