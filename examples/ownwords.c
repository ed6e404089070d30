/* SPDX-License-Identifier: MIT */
/* ownwords: a program that words every problem of its command line its own
 * way.  opterr is 0, so the scan writes nothing; at each '?' the program
 * reads the report of what was wrong and writes one line of its own, then
 * the library's line as optscan_message gives it, and goes on.  Each option
 * found is one line on standard output, each operand after them too; the
 * status is 2 after any problem.
 *
 * Built with OWNWORDS_WIDE defined, it scans a wide copy of its arguments,
 * as a program with wmain gets them, through a wide state. */
#include <optscan/getopt.h>
#include <stdio.h>
#include <stdlib.h> /* mbstowcs */

#ifdef OWNWORDS_WIDE
typedef wchar_t ch;
typedef struct optscan_woption table_entry;
#define T(s) L##s
#define S "ls"
#else
typedef char ch;
typedef struct option table_entry;
#define T(s) s
#define S "s"
#endif

static const table_entry longopts[] = {
    {T("color"), required_argument, NULL, 'c'},
    {T("columns"), required_argument, NULL, 'C'},
    {T("fmt"), required_argument, NULL, 'F'},
    {T("output"), required_argument, NULL, 'o'},
    {T("verbose"), no_argument, NULL, 'v'},
    {NULL, 0, NULL, 0},
};

/* The option as written, units start to end of the element. */
static void written(const struct optscan_report *r, const ch *e)
{
    fprintf(stderr, "%.*" S, (int)(r->end - r->start), e + r->start);
}

/* One line of the program's own for the report r. */
static void own_words(const struct optscan_report *r, const ch *e, const table_entry *table)
{
    int i;
    fprintf(stderr, "ownwords: argument %d: ", r->index);
    switch (r->kind) {
    case OPTSCAN_UNKNOWN_LETTER:
        fprintf(stderr, "no option -");
        written(r, e);
        if (r->suggestion >= 0)
            fprintf(stderr, " (try --%" S ")", table[r->suggestion].name);
        break;
    case OPTSCAN_LETTER_NEEDS_ARGUMENT:
        fprintf(stderr, "-");
        written(r, e);
        fprintf(stderr, " wants a value");
        break;
    case OPTSCAN_UNKNOWN_NAME:
        fprintf(stderr, "no option named ");
        written(r, e);
        if (r->suggestion >= 0)
            fprintf(stderr, " (try %" S ")", table[r->suggestion].name);
        break;
    case OPTSCAN_AMBIGUOUS_NAME:
        written(r, e);
        fprintf(stderr, " could be");
        for (i = optscan_ambiguous(r, -1); i >= 0; i = optscan_ambiguous(r, i))
            fprintf(stderr, " %" S, table[i].name);
        break;
    case OPTSCAN_NAME_NEEDS_ARGUMENT:
        fprintf(stderr, "%" S " wants a value", table[r->entry].name);
        break;
    case OPTSCAN_NAME_TAKES_NO_ARGUMENT:
        fprintf(stderr, "%" S " takes no value, not '%" S "'", table[r->entry].name, e + r->value);
        break;
    }
    fprintf(stderr, "\n");
}

/* The library's own line, for a log: into a buffer, prefixed. */
static void library_line(const struct optscan_report *r)
{
    ch line[160];
#ifdef OWNWORDS_WIDE
    optscan_wmessage(line, sizeof line / sizeof *line, r);
#else
    optscan_message(line, sizeof line, r);
#endif
    fprintf(stderr, "  library: %" S, line);
}

#ifdef OWNWORDS_WIDE
/* The arguments as wide characters, as wmain would get them. */
static wchar_t **widened(int argc, char **argv)
{
    static wchar_t text[4096], *elements[64];
    size_t used = 0;
    int i;
    if (argc >= 64)
        return NULL;
    for (i = 0; i < argc; ++i) {
        const size_t n = mbstowcs(text + used, argv[i], sizeof text / sizeof *text - used);
        if (n == (size_t)-1 || used + n >= sizeof text / sizeof *text)
            return NULL;
        elements[i] = text + used;
        used += n + 1;
    }
    elements[argc] = NULL;
    return elements;
}
#endif

int main(int argc, char **argv)
{
    int c, status = 0;
#ifdef OWNWORDS_WIDE
    struct optscan_wstate st = OPTSCAN_WSTATE_INIT;
    wchar_t **args = widened(argc, argv);
    if (args == NULL)
        return 1;
    st.opterr = 0;
#define SCAN() optscan_wgetopt_long(&st, argc, args, L"vo:", longopts, NULL)
#define OPTARG st.optarg
#define OPTIND st.optind
#define ELEMENT(r) (r)->welement
#else
    char **args = argv;
    opterr = 0;
#define SCAN() getopt_long(argc, args, "vo:", longopts, NULL)
#define OPTARG optarg
#define OPTIND optind
#define ELEMENT(r) (r)->element
#endif
    while ((c = SCAN()) != -1) {
        if (c == '?') {
            const struct optscan_report *r = optscan_lastreport();
            own_words(r, ELEMENT(r), longopts);
            library_line(r);
            status = 2;
        } else if (OPTARG != NULL) {
            printf("option %c: %" S "\n", c, OPTARG);
        } else {
            printf("option %c\n", c);
        }
    }
    for (c = OPTIND; c < argc; ++c)
        printf("operand %" S "\n", args[c]);
    return status;
}
