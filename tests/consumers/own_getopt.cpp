// SPDX-License-Identifier: MIT
// The program of own_getopt.c, compiled as C++.
#include "own_getopt.c"
