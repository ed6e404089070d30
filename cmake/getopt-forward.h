/* SPDX-License-Identifier: MIT */
/* <getopt.h> for a program that includes that name, installed in a
 * directory of its own (OPTSCAN_INSTALL_GETOPT_H): optscan's header.  No
 * include guard here: the header must see each time this file is reached,
 * to recognise itself behind it. */
#include <optscan/getopt.h>
