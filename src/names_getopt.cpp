// SPDX-License-Identifier: MIT
// $Id$
// getopt, __posix_getopt where the C library is glibc, the variables and the
// process-wide state: an archive member of its own
// (see getopt_names.cpp).
#define OPTSCAN_NAMES_GETOPT
#include "getopt_names.cpp"
