// SPDX-License-Identifier: MIT
// $Id$
// getopt_long: an archive member of its own (see getopt_names.cpp).
#define OPTSCAN_NAMES_GETOPT_LONG
#include "getopt_names.cpp"
