/* SPDX-License-Identifier: MIT */
/* catn's own test, as a program's suite would have it: a new option
 * without a doc, or a doc of an option that is gone, fails it. */
#define main catn_main
#include "catn.c"
#undef main

int main(void)
{
    const char *fault = optscan_doc_check(optstring, longopts, docs);
    if (fault != NULL) {
        fprintf(stderr, "catn: %s has no doc, or its doc no option\n", fault);
        return 1;
    }
    return 0;
}
