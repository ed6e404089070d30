/* SPDX-License-Identifier: MIT */
/* Writes every kind of diagnostic line once, in the order of the list
 * below, as a program in the user's language does: it calls
 * setlocale(LC_ALL, "") first, unless its first argument is "plain".
 * "wide" as an argument scans wide vectors with the same elements; "threads"
 * writes the lines from two threads at once, ROUNDS times each; "domain"
 * makes the program's own text domain "nls_lines" first, and prints the
 * domain it has after the lines; "message" has the lines from the library
 * as data and writes them itself.  "random N" writes, in place of those,
 * the lines of SCANS scans of random elements (letters, names, '=', Latin,
 * Cyrillic and CJK) from seed N, the same for a narrow and a wide run. */
#include <optscan/getopt.h>

#include <libintl.h> /* textdomain */
#include <locale.h>  /* setlocale */
#include <pthread.h> /* two threads writing lines at once */
#include <stdio.h>   /* puts */
#include <stdlib.h>  /* mbstowcs, strtoul */
#include <string.h>  /* strcmp */
#include <wchar.h>   /* wchar_t */

#define CASES 8
#define ROUNDS 50

/* The letters "ab:"; names that --ver begins twice, one within an edit of
 * --fmx, one without an argument, one that needs one. */
static const struct option names[] = {{"fmt", no_argument, 0, 'f'},
                                      {"file", required_argument, 0, 'F'},
                                      {"verbose", no_argument, 0, 'v'},
                                      {"version", no_argument, 0, 'V'},
                                      {0, 0, 0, 0}};
static const struct optscan_woption wnames[] = {{L"fmt", no_argument, 0, 'f'},
                                                {L"file", required_argument, 0, 'F'},
                                                {L"verbose", no_argument, 0, 'v'},
                                                {L"version", no_argument, 0, 'V'},
                                                {0, 0, 0, 0}};

/* One element after the program's name for each line: an unknown letter,
 * a letter without its argument, an unknown name (in Cyrillic), an
 * unknown name with a suggestion, an ambiguous one, a name given an
 * argument it takes none of, a name without its argument; a letter that
 * begins a name written after one dash, which suggests the name (the rest
 * of the element is dropped with it). */
static char *elements[CASES][2] = {
    {"prog", "-x"},    {"prog", "-b"},    {"prog", "--\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb"}, {"prog", "--fmx"},
    {"prog", "--ver"}, {"prog", "--fmt=1"}, {"prog", "--file"}, {"prog", "-fmt"}};
static wchar_t *welements[CASES][2] = {
    {L"prog", L"-x"},    {L"prog", L"-b"},    {L"prog", L"--\x0444\x0430\x0439\x043b"}, {L"prog", L"--fmx"},
    {L"prog", L"--ver"}, {L"prog", L"--fmt=1"}, {L"prog", L"--file"}, {L"prog", L"-fmt"}};

static int wide, message;

/* With "message", the scan writes nothing and the program writes each
 * line the library gives it for the report (optscan_message, or
 * optscan_wmessage and the locale's encoding). */
static void write_message(void)
{
    char line[512];
    if (wide) {
        wchar_t wline[256];
        optscan_wmessage(wline, 256, optscan_lastreport());
        if (wcstombs(line, wline, sizeof line) == (size_t)-1)
            strcpy(line, "(unencodable)\n");
    } else {
        optscan_message(line, sizeof line, optscan_lastreport());
    }
    fputs(line, stderr);
}

#define SCANS 2000

static unsigned long long seed;

static unsigned random_below(unsigned n)
{
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (unsigned)(seed >> 33) % n;
}

/* Elements of one or two dashes and a few pieces each, some of them whole
 * names of the table or letters of the option string.  Characters beyond
 * ASCII come only after two dashes, in runs that keep a name more than two
 * edits from every name of the table whether bytes or characters are
 * counted: a narrow scan reads letters and measures names in bytes, a
 * wide one in characters, and these lines are the same for both. */
static void random_lines(void)
{
    static const char *const pieces[] = {"f", "m", "t", "i", "l", "e", "v", "r", "s", "o", "n", "x", "a", "b",
                                         "=", "-", "fmt", "file", "ver",
                                         "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb", /* файл */
                                         "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe7\x89\x88"}; /* 日本語版 */
    const unsigned ascii = sizeof pieces / sizeof *pieces - 2;
    char text[3][64];
    wchar_t wtext[3][64];
    char *v[4];
    wchar_t *wv[4];
    int scan, n, k;
    for (scan = 0; scan < SCANS; ++scan) {
        const int only = random_below(4) == 0; /* getopt_long_only */
        n = 1 + (int)random_below(2);
        v[0] = "prog";
        wv[0] = L"prog";
        for (k = 1; k <= n; ++k) {
            int count = 1 + (int)random_below(4);
            const int two = (int)random_below(2);
            strcpy(text[k - 1], two ? "--" : "-");
            while (count-- > 0)
                strcat(text[k - 1], pieces[random_below(two ? ascii + 2 : ascii)]);
            mbstowcs(wtext[k - 1], text[k - 1], 64);
            v[k] = text[k - 1];
            wv[k] = wtext[k - 1];
        }
        v[n + 1] = 0;
        wv[n + 1] = 0;
        if (wide) {
            struct optscan_wstate st = OPTSCAN_WSTATE_INIT;
            while ((only ? optscan_wgetopt_long_only : optscan_wgetopt_long)(&st, n + 1, wv, L"ab:x", wnames, 0) != -1)
                ;
        } else {
            struct optscan_state st = OPTSCAN_STATE_INIT;
            while ((only ? optscan_getopt_long_only : optscan_getopt_long)(&st, n + 1, v, "ab:x", names, 0) != -1)
                ;
        }
    }
}

/* Each scan on a state of its own, so that threads share nothing; one
 * round alone through the standard names. */
static void *write_lines(void *arg)
{
    int rounds = *(const int *)arg, r, i;
    for (r = 0; r < rounds; ++r)
        for (i = 0; i < CASES; ++i) {
            int c;
            if (rounds == 1 && !wide) {
                opterr = !message;
                while ((c = getopt_long(2, elements[i], "ab:", names, 0)) != -1)
                    if (c == '?' && message)
                        write_message();
            } else if (wide) {
                struct optscan_wstate st = OPTSCAN_WSTATE_INIT;
                st.opterr = !message;
                while ((c = optscan_wgetopt_long(&st, 2, welements[i], L"ab:", wnames, 0)) != -1)
                    if (c == '?' && message)
                        write_message();
            } else {
                struct optscan_state st = OPTSCAN_STATE_INIT;
                st.opterr = !message;
                while ((c = optscan_getopt_long(&st, 2, elements[i], "ab:", names, 0)) != -1)
                    if (c == '?' && message)
                        write_message();
            }
        }
    return 0;
}

int main(int argc, char **argv)
{
    int plain = 0, threads = 0, domain = 0, one = 1, rounds = ROUNDS, i;
    pthread_t t;
    for (i = 1; i < argc; ++i) {
        plain |= strcmp(argv[i], "plain") == 0;
        wide |= strcmp(argv[i], "wide") == 0;
        threads |= strcmp(argv[i], "threads") == 0;
        domain |= strcmp(argv[i], "domain") == 0;
        message |= strcmp(argv[i], "message") == 0;
        if (strcmp(argv[i], "random") == 0 && i + 1 < argc)
            seed = strtoul(argv[++i], 0, 10) + 1;
    }
    if (!plain)
        setlocale(LC_ALL, "");
    if (domain)
        textdomain("nls_lines");
    if (seed != 0) {
        random_lines();
        return 0;
    }
    if (!threads) {
        write_lines(&one);
        if (domain)
            puts(textdomain(0));
        return 0;
    }
    if (pthread_create(&t, 0, write_lines, &rounds) != 0)
        return 2;
    write_lines(&rounds);
    return pthread_join(t, 0) != 0 ? 2 : 0;
}
