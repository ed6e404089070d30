/* SPDX-License-Identifier: MIT */
/* catn: writes files, or standard input, to standard output, numbering
 * their lines when asked.  A whole small program on optscan: the option
 * string and the table are what it scans, the docs describe them, and its
 * help and shell completions come from the three, so that they cannot
 * drift from what it takes (catn_test.c checks that every option has its
 * doc).  Build: cc catn.c -loptscan (or with the library's sources). */
#include <optscan/getopt.h>

#include <stdio.h>
#include <stdlib.h> /* strtol */
#include <string.h> /* strcmp */

enum { COMPLETION = 256 }; /* a long option without a letter */

static const char optstring[] = "nw:c::o:h";
static const struct option longopts[] = {
    {"number", no_argument, NULL, 'n'},
    {"width", required_argument, NULL, 'w'},
    {"color", optional_argument, NULL, 'c'},
    {"output", required_argument, NULL, 'o'},
    {"completion", required_argument, NULL, COMPLETION},
    {"help", no_argument, NULL, 'h'},
    {NULL, 0, NULL, 0},
};
static const struct optscan_doc docs[] = {
    {"-n", NULL, NULL, "number the lines"},
    {"-w", "N", NULL, "give the numbers N columns (default 6)"},
    {"--color", "WHEN", "always never", "colour the numbers: always, or never (the default); WHEN left out is always"},
    {"-o", "FILE", NULL, "write to FILE rather than to standard output"},
    {"--completion", "SHELL", "bash zsh fish", "write the completion script for SHELL"},
    {"-h", NULL, NULL, "show this help"},
    {NULL, NULL, NULL, NULL},
};

static int help(void)
{
    fputs("Usage: catn [OPTION]... [FILE]...\n"
          "Write each FILE, or standard input, to standard output.\n"
          "\n",
          stdout);
    if (optscan_help(stdout, optstring, longopts, docs, 0) != 0) {
        fputs("catn: cannot write the help\n", stderr);
        return 1;
    }
    return 0;
}

/* Copies in to out, each line behind its number when width is above 0. */
static void copy(FILE *in, FILE *out, int width, int color, long *line)
{
    int c, start = 1;
    while ((c = getc(in)) != EOF) {
        if (start && width > 0)
            fprintf(out, color ? "\033[32m%*ld\033[0m\t" : "%*ld\t", width, ++*line);
        putc(c, out);
        start = c == '\n';
    }
}

int main(int argc, char *argv[])
{
    int c, number = 0, width = 6, color = 0, status = 0;
    long line = 0;
    FILE *out = stdout;
    char *end;

    while ((c = getopt_long(argc, argv, optstring, longopts, NULL)) != -1) {
        switch (c) {
        case 'n':
            number = 1;
            break;
        case 'w':
            width = (int)strtol(optarg, &end, 10);
            if (*optarg == '\0' || *end != '\0' || width < 1 || width > 20) {
                fprintf(stderr, "catn: the width is a number from 1 to 20, not '%s'\n", optarg);
                return 2;
            }
            break;
        case 'c':
            color = optarg == NULL || strcmp(optarg, "always") == 0;
            if (!color && strcmp(optarg, "never") != 0) {
                fprintf(stderr, "catn: WHEN is always or never, not '%s'\n", optarg);
                return 2;
            }
            break;
        case 'o':
            out = fopen(optarg, "w");
            if (out == NULL) {
                fprintf(stderr, "catn: %s: cannot write\n", optarg);
                return 1;
            }
            break;
        case COMPLETION:
            if (strcmp(optarg, "bash") != 0 && strcmp(optarg, "zsh") != 0 && strcmp(optarg, "fish") != 0) {
                fprintf(stderr, "catn: no completion for '%s': bash, zsh or fish\n", optarg);
                return 2;
            }
            if (optscan_completion(stdout, optarg, "catn", optstring, longopts, docs) != 0) {
                fprintf(stderr, "catn: cannot write the %s completion script\n", optarg);
                return 1;
            }
            return 0;
        case 'h':
            return help();
        default: /* the scanner has said what was wrong */
            fputs("Try 'catn --help'.\n", stderr);
            return 2;
        }
    }

    if (optind >= argc)
        copy(stdin, out, number ? width : 0, color, &line);
    for (; optind < argc; ++optind) {
        FILE *in = strcmp(argv[optind], "-") == 0 ? stdin : fopen(argv[optind], "r");
        if (in == NULL) {
            fprintf(stderr, "catn: %s: cannot read\n", argv[optind]);
            status = 1;
            continue;
        }
        copy(in, out, number ? width : 0, color, &line);
        if (in != stdin)
            fclose(in);
    }
    if (fflush(out) != 0 || ferror(out)) {
        fputs("catn: cannot write the output\n", stderr);
        status = 1;
    }
    return status;
}
