/* SPDX-License-Identifier: MIT */
/* The versions must agree: the library's (optscan_version), the header's
 * macros and the one the build expects, OPTSCAN_EXPECTED_VERSION (the
 * CMake project's). */
#include <optscan/getopt.h>
#include <stdio.h>
#include <string.h>

#define STRING_(x) #x
#define STRING(x) STRING_(x)

int main(void)
{
    const char *expected = OPTSCAN_EXPECTED_VERSION;
    const char *header = STRING(OPTSCAN_VERSION_MAJOR) "." STRING(OPTSCAN_VERSION_MINOR) "." STRING(OPTSCAN_VERSION_PATCH);
    int major = -1, minor = -1, patch = -1, failed = 0;

    if (strcmp(optscan_version(), expected) != 0) {
        fprintf(stderr, "optscan_version() is \"%s\", expected \"%s\"\n", optscan_version(), expected);
        failed = 1;
    }
    if (strcmp(header, expected) != 0) {
        fprintf(stderr, "the header's macros give %s, expected %s\n", header, expected);
        failed = 1;
    }
    if (sscanf(expected, "%d.%d.%d", &major, &minor, &patch) != 3 ||
        OPTSCAN_VERSION != major * 10000 + minor * 100 + patch) {
        fprintf(stderr, "OPTSCAN_VERSION is %d, expected %s as one number\n", OPTSCAN_VERSION, expected);
        failed = 1;
    }
    return failed;
}
