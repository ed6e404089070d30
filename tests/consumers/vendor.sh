#!/bin/sh
# vendor.sh SRC WORK CC CXX [EMULATOR...]: builds scan.c against a copy of
# the library in a tree of its own, as a project that vendors it would:
# the header and sources side by side in optscan/, the project's include path
# at their parent, plain compiler commands and no build system.  CFLAGS,
# CXXFLAGS and LDFLAGS come from the environment; the program then runs,
# through EMULATOR for another target.
set -eu
src=$1 work=$2 cc=$3 cxx=$4
shift 4
rm -rf "$work"
mkdir -p "$work/third_party/optscan"
cp "$src/src/getopt.h" "$src/src/getopt.cpp" "$src/src/getopt_names.cpp" "$work/third_party/optscan/"
cp "$src/tests/consumers/scan.c" "$work/"
cd "$work"
set -x
$cxx ${CXXFLAGS:-} -std=c++17 -c third_party/optscan/getopt.cpp -o getopt.o
$cxx ${CXXFLAGS:-} -std=c++17 -c third_party/optscan/getopt_names.cpp -o getopt_names.o
$cc ${CFLAGS:-} -Ithird_party -c scan.c -o scan.o
$cxx ${LDFLAGS:-} scan.o getopt.o getopt_names.o -o scan.exe
"$@" ./scan.exe
