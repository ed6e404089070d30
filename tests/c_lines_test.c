/* SPDX-License-Identifier: MIT */
/* Diagnostic lines from several threads at once, each scanning on states
 * of its own under a program name of its own, some so long that a line
 * leaves in several pieces with the stream locked: every line must arrive
 * whole.  Standard error goes to a file beside the program (its name plus
 * ".lines"), read back afterwards.  Prints only failures; exits 1 after
 * any. */
#include <optscan/getopt.h>

#include "c_threads.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { threads = 8, rounds = 500, longest = 20 + 50 * (threads - 1) };

struct job {
    char name[longest + 1]; /* the program name of this thread's lines */
};

static void *scan_rounds(void *arg)
{
    struct job *job = (struct job *)arg;
    int round;
    for (round = 0; round < rounds; ++round) {
        char x[] = "-x", y[] = "-y";
        char *v[4];
        struct optscan_state st;
        v[0] = job->name;
        v[1] = x;
        v[2] = y;
        v[3] = NULL;
        optscan_init(&st);
        while (optscan_getopt(&st, 3, v, "a") != -1)
            ;
    }
    return NULL;
}

/* The thread whose name heads the line, or -1; a line is
 * "NAME: invalid option -- x" or the same for y. */
static int owner(const struct job *jobs, const char *line)
{
    int i;
    for (i = 0; i < threads; ++i) {
        size_t n = strlen(jobs[i].name);
        if (strncmp(line, jobs[i].name, n) == 0 &&
            (strcmp(line + n, ": invalid option -- x") == 0 || strcmp(line + n, ": invalid option -- y") == 0))
            return i;
    }
    return -1;
}

int main(int argc, char **argv)
{
    static struct job jobs[threads];
    static struct test_thread pool[threads];
    static char path[4096], line[2 * longest];
    int counts[threads] = {0};
    int i, failures = 0, lines = 0;
    FILE *in;

    if (argc < 1 || strlen(argv[0]) + sizeof ".lines" > sizeof path)
        return 1;
    strcpy(path, argv[0]);
    strcat(path, ".lines");
    for (i = 0; i < threads; ++i) {
        size_t n = (size_t)(20 + 50 * i), k;
        for (k = 0; k < n; ++k)
            jobs[i].name[k] = (char)('a' + (k + (size_t)i) % 26);
        jobs[i].name[n] = '\0';
    }
    if (freopen(path, "w", stderr) == NULL) {
        printf("%s: cannot be written\n", path);
        return 1;
    }
    for (i = 0; i < threads; ++i)
        if (test_thread_start(&pool[i], scan_rounds, &jobs[i]) != 0) {
            printf("thread %d could not be started\n", i);
            return 1;
        }
    for (i = 0; i < threads; ++i)
        test_thread_join(&pool[i]);
    fflush(stderr);

    in = fopen(path, "r");
    if (in == NULL) {
        printf("%s: cannot be read\n", path);
        return 1;
    }
    while (fgets(line, sizeof line, in) != NULL) {
        size_t n = strlen(line);
        int who;
        if (n > 0 && line[n - 1] == '\n')
            line[--n] = '\0';
        who = owner(jobs, line);
        if (who < 0) {
            if (failures++ < 5)
                printf("line %d is no whole line: %.80s...\n", lines + 1, line);
        } else {
            ++counts[who];
        }
        ++lines;
    }
    fclose(in);
    for (i = 0; i < threads; ++i)
        if (counts[i] != 2 * rounds) {
            printf("thread %d (a name of %u bytes): %d whole lines, want %d\n", i, (unsigned)strlen(jobs[i].name),
                   counts[i], 2 * rounds);
            ++failures;
        }
    fclose(stderr); /* Windows removes no file that is open */
    remove(path);
    return failures != 0;
}
