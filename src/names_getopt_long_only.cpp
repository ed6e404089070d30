// SPDX-License-Identifier: MIT
// $Id$
// getopt_long_only: an archive member of its own (see getopt_names.cpp).
#define OPTSCAN_NAMES_GETOPT_LONG_ONLY
#include "getopt_names.cpp"
