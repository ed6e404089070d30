// SPDX-License-Identifier: MIT
// $Id$
// The standard names: getopt, getopt_long, getopt_long_only and their
// variables, over one process-wide scan state.  An object of their own, so
// that a static link brings them into a program only when it uses one of
// them, and a build without them (OPTSCAN_STANDARD_NAMES=OFF) leaves this
// file out.

// The library's own source: the header exports its names from a DLL, and
// leaves out the C++ objects, which need a C++ library.
#ifndef OPTSCAN_BUILDING
#define OPTSCAN_BUILDING
#endif
#include "getopt.h"

extern "C" {
char *optarg = nullptr;
int optind = 0;
int opterr = 1;
int optopt = '?';
int optreset = 0;
}

namespace optscan::detail {
// The process-wide scan, beside optscan_setflags, which sets its flags.
extern optscan_state names_state;
} // namespace optscan::detail

namespace {

optscan_state &global = optscan::detail::names_state;

// The variables around one call: what the caller may have set goes in
// (opterr, optopt, optreset), and every public field comes back out.
template <class Scan> inline int with_variables(Scan scan)
{
    global.opterr = opterr;
    global.optopt = optopt;
    global.optreset = optreset;
    const int result = scan(&global);
    optarg = global.optarg;
    optind = global.optind;
    optopt = global.optopt;
    optreset = global.optreset;
    return result;
}

} // namespace

extern "C" int getopt(int argc, char *const argv[], const char *optstring) OPTSCAN_NOTHROW
{
    return with_variables([&](optscan_state *st) { return optscan_getopt(st, argc, argv, optstring); });
}

extern "C" int getopt_long(int argc, char *const argv[], const char *optstring, const struct option *longopts,
                           int *longindex) OPTSCAN_NOTHROW
{
    return with_variables([=](optscan_state *st) {
        return optscan_getopt_long(st, argc, argv, optstring, longopts, longindex);
    });
}

extern "C" int getopt_long_only(int argc, char *const argv[], const char *optstring,
                                const struct option *longopts, int *longindex) OPTSCAN_NOTHROW
{
    return with_variables([=](optscan_state *st) {
        return optscan_getopt_long_only(st, argc, argv, optstring, longopts, longindex);
    });
}

#ifdef __GLIBC__
// glibc's headers turn a call of getopt in a strict POSIX C program
// (_POSIX_C_SOURCE alone) into one of __posix_getopt, its own scanner by
// another name; that call must reach this one too.
extern "C" OPTSCAN_API int __posix_getopt(int argc, char *const argv[], const char *optstring) OPTSCAN_NOTHROW;
extern "C" int __posix_getopt(int argc, char *const argv[], const char *optstring) OPTSCAN_NOTHROW
{
    return getopt(argc, argv, optstring);
}
#endif
