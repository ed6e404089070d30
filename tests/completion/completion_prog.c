/* SPDX-License-Identifier: MIT */
/* Writes the completion script of a fixed table: completion_prog SHELL
 * [PROG [+|0]], for the shells' tests; with "+", its option string selects
 * stop mode, with "0" the program has no options at all.  Its options are one of each kind the scripts tell apart, and
 * one whose doc holds what a shell must never run. */
#include <stdio.h>
#include <string.h>

#include <optscan/getopt.h>

static const struct option table[] = {
    {"verbose", no_argument, NULL, 'v'},
    {"output", required_argument, NULL, 'o'},
    {"color", optional_argument, NULL, 'c'},
    {"dir", required_argument, NULL, 'd'},
    {"name", required_argument, NULL, 1},
    {"quote", required_argument, NULL, 2},
    {"version", no_argument, NULL, 3},
    {NULL, 0, NULL, 0},
};

static const struct optscan_doc docs[] = {
    {"-m", "MODE", "fast slow", "how to go"},
    {"-v", NULL, NULL, "say more"},
    {"-o", "FILE", NULL, "write to FILE"},
    {"-c", "WHEN", "auto always never", "colour the output"},
    {"-d", "DIR", NULL, "work in DIR"},
    {"-x", "PATH", NULL, "run PATH"},
    {"--name", "NAME", NULL, "call it NAME"},
    {"--quote", "Q", "it's $(touch${IFS}ran) `touch${IFS}ran` $HOME \\ ;touch${IFS}ran \"q\" !!",
     "it's \"$(touch ran)\"\n`touch ran` $HOME \\ 'a'\\''b' !!\t;touch ran"},
    {"--version", NULL, NULL, "print the version"},
    {NULL, NULL, NULL, NULL},
};

int main(int argc, char **argv)
{
    const char *prog = argc > 2 ? argv[2] : "prog";
    const char *mode = argc > 3 ? argv[3] : "";
    const char *optstring = strcmp(mode, "+") == 0 ? "+m:vo:c::d:x:" : "m:vo:c::d:x:";
    const int none = strcmp(mode, "0") == 0;
    if (argc < 2) {
        fputs("usage: completion_prog SHELL [PROG [+|0]]\n", stderr);
        return 2;
    }
    if (optscan_completion(stdout, argv[1], prog, none ? "" : optstring, none ? NULL : table, none ? NULL : docs) != 0) {
        fputs("completion_prog: no script\n", stderr);
        return 1;
    }
    return 0;
}
