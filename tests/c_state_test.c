/* SPDX-License-Identifier: MIT */
/* States from C: two scans interleaved, one vector scanned twice, long
 * names with and without exact names, and eight threads scanning at once,
 * each on states of its own.  Prints only failures; exits 1 after any. */
#include <optscan/getopt.h>

#ifndef OPTSCAN_TESTS_NO_THREADS /* the build names a target without threads */
#include "c_threads.h"
#endif
#include <stdio.h>
#include <string.h>

static int failures;

/* The whole scan as a trace: 'x' a letter, ?x an error for letter x, 1 an
 * in-order operand, =arg, @optind; the elements behind element 0 follow
 * after "|". */
static void trace(struct optscan_state *st, int argc, char **argv, const char *optstring, char *out, size_t size)
{
    size_t n = 0;
    int calls, r, i;
    out[0] = '\0';
    for (calls = 0; calls < 32; ++calls) {
        r = optscan_getopt(st, argc, argv, optstring);
        if (r == -1)
            n += (size_t)snprintf(out + n, size - n, "-1");
        else if (r == '?')
            n += (size_t)snprintf(out + n, size - n, "?%c", st->optopt);
        else if (r == 1)
            n += (size_t)snprintf(out + n, size - n, "1");
        else
            n += (size_t)snprintf(out + n, size - n, "'%c'", r);
        if (st->optarg != NULL)
            n += (size_t)snprintf(out + n, size - n, "=%s", st->optarg);
        n += (size_t)snprintf(out + n, size - n, "@%d ", st->optind);
        if (r == -1 || n >= size)
            break;
    }
    n += (size_t)snprintf(out + n, size - n, "|");
    for (i = 1; i < argc && n < size; ++i)
        n += (size_t)snprintf(out + n, size - n, " %s", argv[i]);
}

static void expect(const char *what, const char *got, const char *want)
{
    if (strcmp(got, want) != 0) {
        fprintf(stderr, "%s:\n    got  %s\n    want %s\n", what, got, want);
        ++failures;
    }
}

static void expect_int(const char *what, int got, int want)
{
    if (got != want) {
        fprintf(stderr, "%s: got %d, want %d\n", what, got, want);
        ++failures;
    }
}

/* Two vectors, one call on each in turn: each state keeps its own place,
 * where the process-wide scan would restart at every change of vector. */
static void interleaved(void)
{
    char p[] = "p", ab[] = "-ab", c[] = "-c", x[] = "x", q[] = "q", o[] = "-o", y[] = "y", b[] = "-b";
    char *v[] = {p, ab, c, x, NULL}, *w[] = {q, o, b, y, NULL};
    struct optscan_state s = OPTSCAN_STATE_INIT, t = OPTSCAN_STATE_INIT;
    static const int want_s[] = {'a', 'b', 'c', -1}, want_t[] = {'o', 'b', -1, -1};
    static const int ind_s[] = {1, 2, 3, 3}, ind_t[] = {2, 4, 4, 4};
    int i;
    char what[64];
    for (i = 0; i < 4; ++i) {
        snprintf(what, sizeof what, "interleaved, call %d on v", i + 1);
        expect_int(what, optscan_getopt(&s, 4, v, "abc"), want_s[i]);
        expect_int(what, s.optind, ind_s[i]);
        snprintf(what, sizeof what, "interleaved, call %d on w", i + 1);
        expect_int(what, optscan_getopt(&t, 4, w, "o:b"), want_t[i]);
        expect_int(what, t.optind, ind_t[i]);
        if (i == 0)
            expect("interleaved, -o's argument", t.optarg ? t.optarg : "(null)", "y");
    }
}

/* One vector, two states one after the other: the second scans the
 * vector as the first left it, permuted, and finds the same; then a third
 * state runs on the same vector while the first is stopped half-way, and
 * neither disturbs the other. */
static void same_vector_twice(void)
{
    char p[] = "p", x[] = "x", a[] = "-a", y[] = "y", o[] = "-o", z[] = "z";
    char *v[] = {p, x, a, y, o, z, NULL};
    struct optscan_state first = OPTSCAN_STATE_INIT, second, third = OPTSCAN_STATE_INIT;
    char got[256];
    trace(&first, 6, v, "ao:", got, sizeof got);
    expect("same vector, first scan", got, "'a'@2 'o'=z@4 -1@4 | -a -o z x y");
    optscan_init(&second);
    trace(&second, 6, v, "ao:", got, sizeof got);
    expect("same vector, second scan", got, "'a'@2 'o'=z@4 -1@4 | -a -o z x y");

    optscan_init(&first);
    expect_int("same vector, half a scan", optscan_getopt(&first, 6, v, "ao:"), 'a');
    trace(&third, 6, v, "ao:", got, sizeof got);
    expect("same vector, a scan in between", got, "'a'@2 'o'=z@4 -1@4 | -a -o z x y");
    expect_int("same vector, the rest of the half scan", optscan_getopt(&first, 6, v, "ao:"), 'o');
    expect("same vector, the rest of the half scan", first.optarg ? first.optarg : "(null)", "z");
    expect_int("same vector, the end of the half scan", optscan_getopt(&first, 6, v, "ao:"), -1);
    expect_int("same vector, the end of the half scan", first.optind, 4);
}

/* A long scan as a trace: as trace's, with ?<0> for optopt 0 and #i when
 * *longindex was written. */
static void long_trace(struct optscan_state *st, int only, int argc, char **argv, const char *optstring,
                       const struct option *table, char *out, size_t size)
{
    size_t n = 0;
    int calls, r, index;
    out[0] = '\0';
    for (calls = 0; calls < 16 && n < size; ++calls) {
        index = -1;
        r = only ? optscan_getopt_long_only(st, argc, argv, optstring, table, &index)
                 : optscan_getopt_long(st, argc, argv, optstring, table, &index);
        if (r == -1)
            n += (size_t)snprintf(out + n, size - n, "-1");
        else if (r == '?' && st->optopt == 0)
            n += (size_t)snprintf(out + n, size - n, "?<0>");
        else if (r == '?')
            n += (size_t)snprintf(out + n, size - n, "?%c", st->optopt);
        else
            n += (size_t)snprintf(out + n, size - n, "'%c'", r);
        if (index >= 0 && n < size)
            n += (size_t)snprintf(out + n, size - n, "#%d", index);
        if (st->optarg != NULL && n < size)
            n += (size_t)snprintf(out + n, size - n, "=%s", st->optarg);
        if (n < size)
            n += (size_t)snprintf(out + n, size - n, "@%d%s", st->optind, r == -1 ? "" : " ");
        if (r == -1)
            break;
    }
}

/* Exact names on a state: each row's scan on a fresh state with its
 * flags, then once more after optreset, which must keep them; an unknown
 * bit changes nothing; the standard names' flags play no part. */
static void exact_names(void)
{
    static const struct option table[] = {{"verbose", no_argument, NULL, 'v'},
                                          {"version", no_argument, NULL, 'V'},
                                          {"verb", no_argument, NULL, 'b'},
                                          {"output", required_argument, NULL, 'o'},
                                          {NULL, 0, NULL, 0}};
    static const struct {
        int only, flags;
        const char *optstring;
        const char *elements[4]; /* behind "p"; null ends them */
        const char *trace;
    } rows[] = {
        {0, 0, "", {"--verbo", "--vers", "--verb", NULL}, "'v'#0@2 'V'#1@3 'b'#2@4 -1@4"},
        {0, OPTSCAN_EXACT_NAMES, "", {"--verbo", "--vers", "--verb", NULL}, "?<0>@2 ?<0>@3 'b'#2@4 -1@4"},
        {0, 0, "", {"--ver", NULL}, "?<0>@2 -1@2"},
        {0, OPTSCAN_EXACT_NAMES, "", {"--ver", "--version", NULL}, "?<0>@2 'V'#1@3 -1@3"},
        {0, OPTSCAN_EXACT_NAMES, "", {"--output=x", "--out=x", "--output", "y"}, "'o'#3=x@2 ?<0>@3 'o'#3=y@5 -1@5"},
        {1, 0, "vo:", {"-outp", "x", NULL}, "'o'#3=x@3 -1@3"},
        {1, OPTSCAN_EXACT_NAMES, "vo:", {"-outp", "-verbose", "-verbo", NULL}, "'o'=utp@2 'v'#0@3 'v'@3 ?e@4 -1@4"},
        {1, OPTSCAN_EXACT_NAMES, "", {"-verbo", NULL}, "?<0>@2 -1@2"},
    };
    size_t i, k;
    char what[96], got[256];
    for (i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        char p[] = "p", e[4][16];
        char *v[6] = {p, NULL, NULL, NULL, NULL, NULL};
        int argc = 1, pass;
        struct optscan_state st = OPTSCAN_STATE_INIT;
        st.opterr = 0;
        for (k = 0; k < 4 && rows[i].elements[k] != NULL; ++k) {
            snprintf(e[k], sizeof e[k], "%s", rows[i].elements[k]);
            v[argc++] = e[k];
        }
        snprintf(what, sizeof what, "exact names, row %d", (int)i + 1);
        expect_int(what, optscan_setflags(&st, rows[i].flags), 0);
        /* The standard names' flags the opposite: they must not count. */
        expect_int(what, optscan_setflags(NULL, rows[i].flags ^ OPTSCAN_EXACT_NAMES), 0);
        for (pass = 0; pass < 2; ++pass) {
            long_trace(&st, rows[i].only, argc, v, rows[i].optstring, table, got, sizeof got);
            expect(pass ? "after optreset" : what, got, rows[i].trace);
            st.optreset = 1;
        }
        expect_int(what, optscan_setflags(NULL, 0), rows[i].flags ^ OPTSCAN_EXACT_NAMES);
        expect_int(what, optscan_setflags(&st, 0), rows[i].flags);
    }

    {
        struct optscan_state st = OPTSCAN_STATE_INIT, was;
        optscan_init(&was);
        expect_int("a fresh state's flags", optscan_setflags(&was, 0), 0);
        expect_int("unknown bit", optscan_setflags(&st, OPTSCAN_EXACT_NAMES), 0);
        memcpy(&was, &st, sizeof st);
        expect_int("unknown bit", optscan_setflags(&st, 4), -1);
        expect_int("unknown bit", optscan_setflags(&st, -1), -1);
        expect_int("unknown bit", optscan_setflags(&st, OPTSCAN_EXACT_NAMES | 8), -1);
        expect_int("unknown bit", optscan_setflags(NULL, 4), -1);
        expect_int("unknown bit, the state unchanged", memcmp(&was, &st, sizeof st), 0);
        expect_int("unknown bit, the standard names' flags unchanged", optscan_setflags(NULL, 0), 0);
    }
}

#ifdef OPTSCAN_TESTS_NO_THREADS
static void on_threads(void)
{
    printf("on eight threads: skipped: %s\n", OPTSCAN_TESTS_NO_THREADS);
}
#else
/* Eight threads, each scanning vectors of its own on states of its own,
 * two scans interleaved call by call, many times over; silenced, since
 * every scan meets an error. */
enum { threads = 8, rounds = 500 };

struct job {
    int id;
    char result[512]; /* empty, or the first trace that differed */
};

static void *scan_rounds(void *arg)
{
    struct job *job = (struct job *)arg;
    const char *want = "1=in@2 'o'=out@3 'i'@5 ?x@6 1=more@7 -1@7 | in -o -i out -x more";
    int round;
    job->result[0] = '\0';
    for (round = 0; round < rounds && job->result[0] == '\0'; ++round) {
        char p[] = "p", in[] = "in", o[] = "-o", i[] = "-i", out[] = "out", x[] = "-x", more[] = "more";
        char *v[] = {p, in, o, i, out, x, more, NULL};
        char *w[] = {p, in, o, i, out, x, more, NULL};
        struct optscan_state s, t;
        char got[256];
        optscan_init(&s);
        optscan_init(&t);
        s.opterr = t.opterr = 0;
        /* Half of s's scan, all of t's, and the rest of s's. */
        optscan_getopt(&s, 7, v, "-o:i");
        optscan_getopt(&s, 7, v, "-o:i");
        trace(&t, 7, w, "-o:i", got, sizeof got);
        if (strcmp(got, want) != 0) {
            snprintf(job->result, sizeof job->result, "thread %d, round %d: %s", job->id, round, got);
            break;
        }
        trace(&s, 7, v, "-o:i", got, sizeof got);
        if (strcmp(got, "'i'@5 ?x@6 1=more@7 -1@7 | in -o -i out -x more") != 0)
            snprintf(job->result, sizeof job->result, "thread %d, round %d, the interrupted scan: %s", job->id,
                     round, got);
    }
    return NULL;
}

static void on_threads(void)
{
    struct test_thread pool[threads];
    struct job jobs[threads];
    int i, started = 0;
    for (i = 0; i < threads; ++i) {
        jobs[i].id = i;
        if (test_thread_start(&pool[i], scan_rounds, &jobs[i]) != 0) {
            fprintf(stderr, "thread %d could not be started\n", i);
            ++failures;
            break;
        }
        ++started;
    }
    for (i = 0; i < started; ++i) {
        test_thread_join(&pool[i]);
        if (jobs[i].result[0] != '\0') {
            fprintf(stderr, "%s\n", jobs[i].result);
            ++failures;
        }
    }
}
#endif /* OPTSCAN_TESTS_NO_THREADS */

int main(void)
{
    interleaved();
    same_vector_twice();
    exact_names();
    on_threads();
    return failures != 0;
}
