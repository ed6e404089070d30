/* SPDX-License-Identifier: MIT */
/* A program that calls only getopt (GC_SCAN 1), only optscan_getopt (2),
 * only getopt_long (3), only optscan_help (4), getopt_long and the report's
 * line and walk (5), or none of the library (0),
 * for a link that drops unused sections: what the others hold beyond the
 * last is what the library brought in (see gc-sections.cmake). */
#if GC_SCAN
#include <optscan/getopt.h>
#endif

int main(int argc, char **argv)
{
    int n = 0;
#if GC_SCAN == 1
    while (getopt(argc, argv, "ab:") != -1)
        ++n;
#elif GC_SCAN == 2
    struct optscan_state st = OPTSCAN_STATE_INIT;
    while (optscan_getopt(&st, argc, argv, "ab:") != -1)
        ++n;
#elif GC_SCAN == 3
    static const struct option longopts[] = {{"all", no_argument, 0, 'a'}, {0, 0, 0, 0}};
    while (getopt_long(argc, argv, "ab:", longopts, 0) != -1)
        ++n;
#elif GC_SCAN == 5
    static const struct option longopts[] = {{"all", no_argument, 0, 'a'}, {"any", no_argument, 0, 'n'}, {0, 0, 0, 0}};
    char line[80];
    opterr = 0;
    while (getopt_long(argc, argv, "ab:", longopts, 0) != -1)
        ++n;
    n += (int)optscan_message(line, sizeof line, optscan_lastreport()) + optscan_ambiguous(optscan_lastreport(), -1);
#elif GC_SCAN == 4
    static const struct optscan_doc docs[] = {{"-a", 0, 0, "all"}, {"-b", "SIZE", 0, "block size"}, {0, 0, 0, 0}};
    (void)argv;
    n = optscan_help(stdout, "ab:", 0, docs, argc) + 1;
#else
    n = argc > 1 && argv[1][0] == 'x';
#endif
    return n;
}
