// SPDX-License-Identifier: MIT
// $Id$
// The demonstration program: scans its own command line and reports what it
// found.  No option has any further effect.

#include "getopt.h"

// C headers: the program builds where the C runtime is all there is.
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h> // strtol, exit
#include <string.h> // strerror

int32_t flags = 0; // 1 interactive, 2 force, 4 recursive; only ever set
int32_t verbose = 5;
char *in_fname = nullptr;  // the last operand, inside argv
char *out_fname = nullptr; // the argument of the last -o, inside argv

namespace {

const char *prog_name = "test"; // heads the write-error line
int write_errno = 0;            // cause of the first failed write to stdout

void check_write(bool failed)
{
    if (failed && write_errno == 0)
        write_errno = errno != 0 ? errno : EIO;
}

void help()
{
    check_write(puts("getopt test program\n"
                          "Usage: test [OPTION] [INPUT]\n"
                          "   INPUT           set input filename (doesn't do anything)\n"
                          "   -h              help menu (this screen)\n"
                          "   -i              interactive mode (doesn't do anything)\n"
                          "   -f              force mode (doesn't do anything)\n"
                          "   -r              recursive mode (doesn't do anything)\n"
                          "   -v[level]       set verbosity level (5 is default; doesn't do anything)\n"
                          "   -o filename     set output filename (doesn't do anything)") < 0);
}

// Converts a decimal number as "%d" reads it (leading white space, one sign,
// base 10, anything behind the digits ignored), but a number that does not
// fit an int counts as out of range instead of wrapping around.
int arg_to_int(const char *text, int lowest, int highest, int def, const char *name)
{
    if (text == nullptr)
        return def;
    char *end;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (end == text) {
        fprintf(stderr, "%s: integer argument required.\n", name);
        return def;
    }
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX || value < lowest || value > highest) {
        fprintf(stderr, "%s: argument out of integer range.\n", name);
        return def;
    }
    return static_cast<int>(value);
}

void report()
{
    check_write(puts(flags & 1 ? "in interactive mode" : "not in interactive mode") < 0);
    check_write(puts(flags & 2 ? "in force mode" : "not in force mode") < 0);
    check_write(puts(flags & 4 ? "in recursive mode" : "not in recursive mode") < 0);
    check_write(printf("verbosity level: %d\n", static_cast<int>(verbose)) < 0);
    if (in_fname != nullptr)
        check_write(printf("input filename: %s\n", in_fname) < 0);
    else
        check_write(printf("no input filename\n") < 0);
    if (out_fname != nullptr)
        check_write(printf("output filename: %s\n", out_fname) < 0);
    else
        check_write(printf("no output filename\n") < 0);
}

// What was written must have reached standard output: a report lost to a
// full disk or a closed descriptor is a failure, not a success.
int exit_status()
{
    check_write(fflush(stdout) != 0);
    check_write(ferror(stdout) != 0);
    if (write_errno == 0)
        return 0;
    fprintf(stderr, "%s: write error: %s\n", prog_name, strerror(write_errno));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 0 && argv[0] != nullptr)
        prog_name = argv[0];
    int c;
    while ((c = getopt(argc, argv, "-ifrhv::o:")) != -1) {
        switch (c) {
        case 'i': flags |= 1; break;
        case 'f': flags |= 2; break;
        case 'r': flags |= 4; break;
        case 'h':
            help();
            exit(exit_status());
        case 'v': verbose = arg_to_int(optarg, 0, 10, 5, "v"); break;
        case 'o': out_fname = optarg; break;
        case 1: in_fname = optarg; break;
        default: break; // '?' has been reported by the scanner; ':' is accepted and ignored
        }
    }
    report();
    return exit_status();
}
