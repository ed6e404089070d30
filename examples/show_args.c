/* SPDX-License-Identifier: MIT */
/* The program the wrapper's test starts: writes each argument it gets,
 * element 0 left out, in brackets on a line of its own. */
#include <stdio.h>

int main(int argc, char *argv[])
{
    int i;
    for (i = 1; i < argc; i++)
        printf("[%s]\n", argv[i]);
    return 3; /* the wrapper hands the child's status on */
}
