#!/bin/sh
# SPDX-License-Identifier: MIT
# count.sh [WORK]: instructions per element of one whole scan of about
# 100,000 elements, counted by callgrind, for this tree's scanner and for
# 1.1.0's (built from git history with the same compiler and flags), at -O2
# and at -O3, through getopt, a state (optscan_getopt) and the C++ range
# (optscan::options), beside the floor of each line: the work any scanner
# must do for it (bench/count_main.cpp).  Only the scan is counted
# (--toggle-collect on the function that runs it), memmove included; glibc
# is kept from `rep movsb`, which callgrind counts per byte, so that a move
# costs what its loop costs.  Prints one table.  Environment: CXX (default
# g++), JOBS (parallel runs, default 4), OPTSCAN_COUNT_BASE (the commit to
# compare with, default 1.1.0's).
set -eu
export LC_ALL=C
src=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$src/build/count}
cxx=${CXX:-g++}
jobs=${JOBS:-4}
base=${OPTSCAN_COUNT_BASE:-4aa23dd}
label=${OPTSCAN_COUNT_BASE:-1.1.0}
command -v valgrind >/dev/null || { echo "count.sh: valgrind not found (Debian: valgrind)" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/now/src" "$work/base"
cp "$src/src/getopt.cpp" "$src/src/getopt_names.cpp" "$src/src/lines.cpp" "$src/src/lines.h" "$src/src/getopt.h" "$work/now/src/"
git -C "$src" archive "$base" src | tar -x -C "$work/base"

# The library's own flags, as its CMake build gives them in Release (with
# -O2 or -O3), for both trees.
for v in now base; do
    mkdir -p "$work/$v/include/optscan"
    cp "$work/$v/src/getopt.h" "$work/$v/include/optscan/"
    for o in 2 3; do
        d=$work/$v/O$o
        mkdir -p "$d"
        flags="-std=c++17 -O$o -DNDEBUG"
        objs=
        for f in getopt getopt_names lines; do # lines.cpp: not in 1.1.0
            [ -e "$work/$v/src/$f.cpp" ] || continue
            $cxx $flags -fno-exceptions -fno-rtti -c "$work/$v/src/$f.cpp" -o "$d/$f.o" &
            objs="$objs $d/$f.o"
        done
        $cxx $flags -Wall -Wextra -Wpedantic -I"$work/$v/include" -c "$src/bench/count_main.cpp" -o "$d/count_main.o" &
        wait
        $cxx "$d/count_main.o" $objs -o "$d/count"
    done
done

lines='-i -ifr -ofile -o_x -o_-i_x x_-i run --verbose --output=file'
for o in 2 3; do
    for l in $lines; do
        echo "now $o $l floor"
        for v in base now; do
            for via in getopt state range; do
                echo "$v $o $l $via"
            done
        done
    done
done >"$work/runs"

# One run: the scan's instructions and its element count, on one line.
cat >"$work/run1" <<'R'
#!/bin/sh
set -eu
work=$1 v=$2 o=$3 l=$4 via=$5
out=$work/$v/O$o/$via.$l
n=$(LD_BIND_NOW=1 GLIBC_TUNABLES=glibc.cpu.x86_rep_movsb_threshold=4294967296 \
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect=count_scan \
    --callgrind-out-file="$out.out" "$work/$v/O$o/count" "$l" "$via" 2>"$out.log") ||
    { echo "count.sh: $v -O$o $l $via failed:" >&2; cat "$out.log" >&2; exit 1; }
ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$out.out")
echo "$v $o $l $via $ir $n"
R
xargs -P "$jobs" -L 1 sh "$work/run1" "$work" <"$work/runs" >"$work/counts"

awk -v base="$label" '
{ per[$1 " " $2 " " $3 " " $4] = $5 / $6 }
END {
    n = split("-i -ifr -ofile -o_x -o_-i_x x_-i run --verbose --output=file", line, " ")
    split("getopt state range", via, " ")
    printf "| line | via | -O2 floor | -O2 " base " | -O2 now | now / " base " | now / floor "
    printf "| -O3 floor | -O3 " base " | -O3 now | now / " base " | now / floor |\n"
    print "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
    for (i = 1; i <= n; ++i) {
        name = line[i]
        gsub("_", " ", name)
        if (line[i] == "run") name = "x (99,999 times) -i"
        for (j = 1; j <= 3; ++j) {
            printf "| `%s` | %s", name, via[j]
            for (o = 2; o <= 3; ++o) {
                f = per["now " o " " line[i] " floor"]
                b = per["base " o " " line[i] " " via[j]]
                c = per["now " o " " line[i] " " via[j]]
                printf " | %.1f | %.1f | %.1f | %.2f | %.1f", f, b, c, c / b, c / f
            }
            print " |"
        }
    }
}' "$work/counts"
