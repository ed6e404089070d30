#!/bin/sh
# SPDX-License-Identifier: MIT
# size.sh [WORK]: builds small programs against the library and prints
# what the scanner costs in them, for Cortex-M3 (Thumb-2, newlib-nano,
# unused sections dropped) and x86-64 (-Os, static, unused sections
# dropped):
#   (a) the scanner's own code and data in the linked program: the sizes
#       of the symbols that the library's objects define, added up;
#   (b) the growth of the whole program (text + data + bss) over the same
#       program without a scanner;
# for a program that calls only getopt, one that calls getopt_long, one on
# states only (optscan_getopt), and two on wide states (optscan_wgetopt,
# optscan_wgetopt_long, on a vector of their own), one that writes a
# help text (optscan_help, two options, to stdout), and one that calls
# getopt_long with opterr 0 and writes the last report's line into a
# buffer and walks its ambiguous entries (optscan_message,
# optscan_ambiguous), which no other program links; and the printf-family
# functions a program has that the one without a scanner lacks.
set -eu
export LC_ALL=C # one collation for sort, comm and join
src=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-${TMPDIR:-/tmp}/optscan-size}
rm -rf "$work"
mkdir -p "$work/optscan"
cp "$src/src/getopt.h" "$work/optscan/"
cd "$work"

cat >none.c <<'P'
int main(int argc, char **argv) { return argc > 1 && argv[1][0] == 'x'; }
P
cat >getopt.c <<'P'
#include <optscan/getopt.h>
int main(int argc, char **argv) { int n = 0; while (getopt(argc, argv, "ab:") != -1) ++n; return n; }
P
cat >getopt_long.c <<'P'
#include <optscan/getopt.h>
static const struct option longopts[] = {{"all", no_argument, 0, 'a'}, {"block", required_argument, 0, 'b'}, {0, 0, 0, 0}};
int main(int argc, char **argv) { int n = 0; while (getopt_long(argc, argv, "ab:", longopts, 0) != -1) ++n; return n; }
P
cat >state.c <<'P'
#include <optscan/getopt.h>
int main(int argc, char **argv)
{
    struct optscan_state st = OPTSCAN_STATE_INIT;
    int n = 0;
    while (optscan_getopt(&st, argc, argv, "ab:") != -1) ++n;
    return n;
}
P
cat >wide.c <<'P'
#include <optscan/getopt.h>
int main(int argc, char **argv)
{
    static wchar_t p[] = L"p", a[] = L"-a", b[] = L"-b", x[] = L"x";
    wchar_t *wargv[] = {p, a, b, x, 0};
    struct optscan_wstate st = OPTSCAN_WSTATE_INIT;
    int n = 0;
    (void)argv;
    while (optscan_wgetopt(&st, argc < 4 ? argc : 4, wargv, L"ab:") != -1) ++n;
    return n;
}
P
cat >wide_long.c <<'P'
#include <optscan/getopt.h>
static const struct optscan_woption longopts[] = {{L"all", no_argument, 0, 'a'}, {L"block", required_argument, 0, 'b'}, {0, 0, 0, 0}};
int main(int argc, char **argv)
{
    static wchar_t p[] = L"p", a[] = L"--all", b[] = L"-b", x[] = L"x";
    wchar_t *wargv[] = {p, a, b, x, 0};
    struct optscan_wstate st = OPTSCAN_WSTATE_INIT;
    int n = 0;
    (void)argv;
    while (optscan_wgetopt_long(&st, argc < 4 ? argc : 4, wargv, L"ab:", longopts, 0) != -1) ++n;
    return n;
}
P
cat >report.c <<'P'
#include <optscan/getopt.h>
static const struct option longopts[] = {{"all", no_argument, 0, 'a'}, {"block", required_argument, 0, 'b'}, {0, 0, 0, 0}};
int main(int argc, char **argv)
{
    char line[80];
    int n = 0;
    opterr = 0;
    while (getopt_long(argc, argv, "ab:", longopts, 0) != -1) ++n;
    return n + (int)optscan_message(line, sizeof line, optscan_lastreport()) + optscan_ambiguous(optscan_lastreport(), -1);
}
P
cat >help.c <<'P'
#include <optscan/getopt.h>
static const struct option longopts[] = {{"all", no_argument, 0, 'a'}, {"block", required_argument, 0, 'b'}, {0, 0, 0, 0}};
static const struct optscan_doc docs[] = {{"-a", 0, 0, "every one"}, {"--block", "SIZE", 0, "blocks of SIZE bytes"}, {0, 0, 0, 0}};
int main(int argc, char **argv) { (void)argv; return optscan_help(stdout, "ab:", longopts, docs, argc > 1 ? 40 : 0) != 0; }
P

# measure TARGET PREFIX CFLAGS LDFLAGS
measure() {
    target=$1 prefix=$2 cflags=$3 ldflags=$4
    cc=${prefix}gcc cxx=${prefix}g++ nm=${prefix}nm size=${prefix}size
    if ! command -v "$cc" >/dev/null || ! command -v "$cxx" >/dev/null; then
        printf '%-10s | %s not found: skipped\n' "$target" "$cc"
        return
    fi
    d=$target
    mkdir -p "$d"
    flags="$cflags -ffunction-sections -fdata-sections"
    $cxx $flags -std=c++17 -fno-exceptions -fno-rtti -c "$src/src/getopt.cpp" -o "$d/getopt_lib.o"
    $cxx $flags -std=c++17 -fno-exceptions -fno-rtti -c "$src/src/getopt_names.cpp" -o "$d/getopt_names.o"
    $cxx $flags -std=c++17 -fno-exceptions -fno-rtti -c "$src/src/lines.cpp" -o "$d/lines.o"
    $cxx $flags -std=c++17 -fno-exceptions -fno-rtti -c "$src/src/help.cpp" -o "$d/help_lib.o"
    $nm --defined-only "$d/getopt_lib.o" "$d/getopt_names.o" "$d/lines.o" "$d/help_lib.o" | awk 'NF == 3 { print $3 }' |
        sort -u >"$d/lib.names"
    for p in none getopt getopt_long state wide wide_long help report; do
        $cc $flags -I. -c $p.c -o "$d/$p.o"
        case $p in
        none) objs= ;;
        help) objs="$d/help_lib.o $d/lines.o" ;;
        *) objs="$d/getopt_lib.o $d/getopt_names.o $d/lines.o" ;;
        esac
        $cc $flags $ldflags -Wl,--gc-sections "$d/$p.o" $objs -o "$d/$p.elf"
        $nm "$d/$p.elf" | awk '{ print $NF }' | sort -u >"$d/$p.names"
    done
    # The report's line into a buffer and its walk come with their calls
    # alone.
    for p in getopt getopt_long state wide wide_long help; do
        if grep -Eqx 'optscan_w?message|optscan_ambiguous' "$d/$p.names"; then
            echo "size.sh: $target $p links optscan_message or optscan_ambiguous, which it never calls" >&2
            exit 1
        fi
    done
    [ "$(grep -Ecx 'optscan_message|optscan_ambiguous' "$d/report.names")" = 2 ] ||
        { echo "size.sh: $target report lacks optscan_message or optscan_ambiguous" >&2; exit 1; }
    base=$($size "$d/none.elf" | awk 'NR == 2 { print $4 }')
    for p in getopt getopt_long state wide wide_long help report; do
        own=$($nm -S -t d --defined-only "$d/$p.elf" | awk 'NF == 4 { print $4, $1, $2 }' | sort -k1,1 |
              join - "$d/lib.names" | awk '!seen[$2]++ { s += $3 } END { print s + 0 }')
        total=$($size "$d/$p.elf" | awk 'NR == 2 { print $4 }')
        printfs=$(comm -13 "$d/none.names" "$d/$p.names" | grep -E 'printf' | tr '\n' ' ')
        printf '%-10s | %-11s | %6d | %6d | %s\n' "$target" "$p" "$own" $((total - base)) "${printfs:-none}"
    done
}

printf '%-10s | %-11s | %6s | %6s | %s\n' target program "(a) B" "(b) B" "printf family brought in"
measure cortex-m3 arm-none-eabi- "-mcpu=cortex-m3 -mthumb -Os" "--specs=nano.specs --specs=nosys.specs"
measure x86-64 "" "-Os" "-static"
