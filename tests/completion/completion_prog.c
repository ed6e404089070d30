/* SPDX-License-Identifier: MIT */
/* Writes the completion script of a fixed table: completion_prog SHELL
 * [PROG [+|0|e|u|p]], for the shells' tests; with "+", its option string
 * selects stop mode, with "0" the program has no options at all, with "e"
 * it scans with exact names, with "u" in stop mode passing unknown options
 * on, with "p" it has only the option below.  Its options are one of each kind the
 * scripts tell apart, two names of one option (mode, modus) and two of
 * one that a name abbreviates together (color, colour), one name twice
 * (dry, the second entry its letter's), values that begin with '-', and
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
    {"mode", required_argument, NULL, 'm'},
    {"modus", required_argument, NULL, 'm'},
    {"colour", optional_argument, NULL, 'c'},
    {"level", required_argument, NULL, 'l'},
    {"dry", no_argument, NULL, 5},
    {"dry", required_argument, NULL, 'y'},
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
    {"--version", NULL, NULL, "print\xc2\x9bthe\x9bversion"},
    {"-l", "N", "-1 0 1", "how loud"},
    {"--modus", "MODE", "quick", "how to go, in Latin"},
    {"-y", "DAY", "mon tue", "on which day"},
    {NULL, NULL, NULL, NULL},
};

/* Texts whose bytes a legacy multibyte locale (Big5, GBK, Shift_JIS) reads
 * as a character that ends in the quote or the backslash written after
 * it: \xa5\x5c is one character there. */
static const struct option payload_table[] = {
    {"canary", required_argument, NULL, 'k'},
    {NULL, 0, NULL, 0},
};
static const struct optscan_doc payload_docs[] = {
    {"-k", "\xa5\\'; touch PWNED #", "\xa5\\';touch${IFS}PWNED \xa5\x5c \xa5\\'$(touch${IFS}PWNED)`touch${IFS}PWNED`",
     "\xa5\\'; touch PWNED #"},
    {NULL, NULL, NULL, NULL},
};

int main(int argc, char **argv)
{
    const char *prog = argc > 2 ? argv[2] : "prog";
    const char *mode = argc > 3 ? argv[3] : "";
    const int unknown = strcmp(mode, "u") == 0;
    const char *optstring = strcmp(mode, "+") == 0 || unknown ? "+m:vo:c::d:x:l:y:" : "m:vo:c::d:x:l:y:";
    const int none = strcmp(mode, "0") == 0;
    const int flags = strcmp(mode, "e") == 0 ? OPTSCAN_EXACT_NAMES : unknown ? OPTSCAN_PASS_UNKNOWN : 0;
    const int payload = strcmp(mode, "p") == 0;
    if (argc < 2) {
        fputs("usage: completion_prog SHELL [PROG [+|0|e|u|p]]\n", stderr);
        return 2;
    }
    if (payload ? optscan_completion(stdout, argv[1], prog, "k:", payload_table, payload_docs) != 0
                : optscan_completion_flags(stdout, argv[1], prog, none ? "" : optstring, none ? NULL : table,
                                           none ? NULL : docs, flags) != 0) {
        fputs("completion_prog: no script\n", stderr);
        return 1;
    }
    return 0;
}
