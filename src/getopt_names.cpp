// SPDX-License-Identifier: MIT
// $Id$
// The standard names: getopt, getopt_long, getopt_long_only and their
// variables, over one process-wide scan state.  Apart from the scanner, so
// that a static link brings them into a program only when it uses one of
// them, and a build without them (OPTSCAN_STANDARD_NAMES=OFF) leaves this
// file out.
//
// Compiled alone, as a tree that copies the library in compiles it, the
// file defines every name.  The library's own builds compile it once per
// entry point (names_getopt.cpp, names_getopt_long.cpp,
// names_getopt_long_only.cpp), each defining the macro of its part, so
// that each is an archive member of its own: a program linked against a
// shared C library exports every name that library defines too, to take
// its place there, and the link keeps whatever it exports, unused or not.
// getopt's member holds the variables, which the others use; the
// process-wide state is the scanner's, beside optscan_setflags, which sets
// its flags.
#if !defined(OPTSCAN_NAMES_GETOPT) && !defined(OPTSCAN_NAMES_GETOPT_LONG) && !defined(OPTSCAN_NAMES_GETOPT_LONG_ONLY)
#define OPTSCAN_NAMES_GETOPT
#define OPTSCAN_NAMES_GETOPT_LONG
#define OPTSCAN_NAMES_GETOPT_LONG_ONLY
#endif // no part chosen

// The library's own source: the header exports its names from a DLL, and
// leaves out the C++ objects, which need a C++ library.
#ifndef OPTSCAN_BUILDING
#define OPTSCAN_BUILDING
#endif
#include "getopt.h"

namespace optscan::detail {
extern optscan_state names_state; // the process-wide scan, whose flags optscan_setflags sets
} // namespace optscan::detail

#ifdef OPTSCAN_NAMES_GETOPT
extern "C" {
char *optarg = nullptr;
int optind = 0;
int opterr = 1;
int optopt = '?';
int optreset = 0;
}
#if defined(__MINGW32__) && !defined(OPTSCAN_DLL)
// A MinGW-w64 program imports the variables whichever kind it links (the
// header's OPTSCAN_DATA): the archive holds the pointers to them under the
// names a DLL's import library gives them.
#define OPTSCAN_LABEL(p, name) OPTSCAN_LABEL2(p, name)
#define OPTSCAN_LABEL2(p, name) "__imp_" #p #name
extern "C" {
char **imp_optarg __asm__(OPTSCAN_LABEL(__USER_LABEL_PREFIX__, optarg)) = &optarg;
int *imp_optind __asm__(OPTSCAN_LABEL(__USER_LABEL_PREFIX__, optind)) = &optind;
int *imp_opterr __asm__(OPTSCAN_LABEL(__USER_LABEL_PREFIX__, opterr)) = &opterr;
int *imp_optopt __asm__(OPTSCAN_LABEL(__USER_LABEL_PREFIX__, optopt)) = &optopt;
int *imp_optreset __asm__(OPTSCAN_LABEL(__USER_LABEL_PREFIX__, optreset)) = &optreset;
}
#endif // __MINGW32__ && !OPTSCAN_DLL
#endif // OPTSCAN_NAMES_GETOPT

namespace {

using optscan::detail::names_state;

// The variables around one call: what the caller may have set goes in
// (opterr, optopt, optreset), and every public field comes back out.
template <class Scan> inline int with_variables(Scan scan)
{
    names_state.opterr = opterr;
    names_state.optopt = optopt;
    names_state.optreset = optreset;
    const int result = scan(&names_state);
    optarg = names_state.optarg;
    optind = names_state.optind;
    optopt = names_state.optopt;
    optreset = names_state.optreset;
    return result;
}

} // namespace

#ifdef OPTSCAN_NAMES_GETOPT
extern "C" int getopt(int argc, char *const argv[], const char *optstring) OPTSCAN_NOTHROW
{
    return with_variables([&](optscan_state *st) { return optscan_getopt(st, argc, argv, optstring); });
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
#endif // __GLIBC__
#endif // OPTSCAN_NAMES_GETOPT

#ifdef OPTSCAN_NAMES_GETOPT_LONG
extern "C" int getopt_long(int argc, char *const argv[], const char *optstring, const struct option *longopts,
                           int *longindex) OPTSCAN_NOTHROW
{
    return with_variables([=](optscan_state *st) {
        return optscan_getopt_long(st, argc, argv, optstring, longopts, longindex);
    });
}
#endif // OPTSCAN_NAMES_GETOPT_LONG

#ifdef OPTSCAN_NAMES_GETOPT_LONG_ONLY
extern "C" int getopt_long_only(int argc, char *const argv[], const char *optstring,
                                const struct option *longopts, int *longindex) OPTSCAN_NOTHROW
{
    return with_variables([=](optscan_state *st) {
        return optscan_getopt_long_only(st, argc, argv, optstring, longopts, longindex);
    });
}
#endif // OPTSCAN_NAMES_GETOPT_LONG_ONLY
