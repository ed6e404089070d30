/* SPDX-License-Identifier: MIT */
/* wrapper [-n|--dry-run] PROGRAM [ARGUMENT]...: starts PROGRAM with every
 * element of the command line that is not the wrapper's own, in the order
 * given, options and operands alike.  The wrapper knows only -n and
 * --dry-run (which prints the command instead of starting it); everything
 * else, "-v", "--color=never", "-vx" with its v, is passed on whole.
 * PROGRAM is the first operand: the first element left that does not
 * begin with '-'.  "--" ends the wrapper's options, and goes to nobody. */
#include <optscan/getopt.h>
#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include <process.h> /* _spawnvp */
#include <stdint.h>  /* intptr_t: what it returns */
#include <stdlib.h>  /* malloc: the quoted arguments */
#else
#include <unistd.h> /* execvp */
#endif

#ifdef _WIN32
/* The C runtime joins a spawned program's arguments with spaces, as they
 * are, and the child's runtime splits its command line again: an argument
 * with a space, a tab or a double quote in it, or an empty one, is quoted
 * so that it arrives whole.  Backslashes count only in front of a double
 * quote, where each is doubled, the quote escaped. */
static char *quoted(const char *arg)
{
    size_t n = 3, backslashes = 0;
    const char *p;
    char *q, *out;
    if (*arg != '\0' && strpbrk(arg, " \t\"") == NULL)
        return (char *)arg;
    for (p = arg; *p != '\0'; p++)
        n += *p == '"' || *p == '\\' ? 2 : 1;
    if ((out = q = malloc(n)) == NULL)
        return NULL;
    *q++ = '"';
    for (p = arg;; p++) {
        if (*p == '\\') {
            backslashes++;
            continue;
        }
        /* in front of a quote, the closing one too, each backslash doubled */
        for (; backslashes > 0; backslashes--) {
            if (*p == '"' || *p == '\0')
                *q++ = '\\';
            *q++ = '\\';
        }
        if (*p == '\0')
            break;
        if (*p == '"')
            *q++ = '\\';
        *q++ = *p;
    }
    *q++ = '"';
    *q = '\0';
    return out;
}
#endif

int main(int argc, char *argv[])
{
    static const struct option longopts[] = {
        {"dry-run", no_argument, NULL, 'n'},
        {NULL, 0, NULL, 0},
    };
    char **child, *name;
    int c, i, program, dry_run = 0;

    /* Exact names: "--dry" might be an option of the program's. */
    optscan_setflags(NULL, OPTSCAN_PASS_UNKNOWN | OPTSCAN_EXACT_NAMES);
    while ((c = getopt_long(argc, argv, "n", longopts, NULL)) != -1)
        if (c == 'n')
            dry_run = 1;
        else
            return 2; /* "--dry-run=1": reported on stderr */
    for (program = optind; program < argc && argv[program][0] == '-'; program++)
        ;
    if (program == argc) {
        fprintf(stderr, "usage: %s [-n|--dry-run] PROGRAM [ARGUMENT]...\n", argv[0]);
        return 2;
    }
    /* The child's vector in place: the program first, then the rest of
     * argv[optind..] in its order, up to argv's own null. */
    name = argv[program];
    memmove(argv + optind + 1, argv + optind, sizeof *argv * (size_t)(program - optind));
    argv[optind] = name;
    child = argv + optind;
    if (dry_run) {
        for (i = 0; child[i] != NULL; i++)
            printf(i ? " %s" : "%s", child[i]);
        printf("\n");
        return 0;
    }
    fflush(stdout);
#ifdef _WIN32
    for (i = 0; child[i] != NULL; i++)
        if ((child[i] = quoted(child[i])) == NULL)
            return 1;
    {
        const intptr_t status = _spawnvp(_P_WAIT, name, (const char *const *)child);
        if (status != -1)
            return (int)status;
    }
#else
    execvp(name, child);
#endif
    fprintf(stderr, "%s: cannot start %s\n", argv[0], name);
    return 127;
}
