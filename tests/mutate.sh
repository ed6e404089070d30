#!/bin/sh
# SPDX-License-Identifier: MIT
# mutate.sh [WORK]: plants each mutant below, one at a time, in a copy of
# the tree's src/ and runs the GoogleTest suites and the C state test on
# it (all but huge_test, which takes minutes and gigabytes for one
# element).  A mutant that every test survives is a wrong result the suite
# cannot see: the script names it and exits with 1.  The build is like the
# test preset's (RelWithDebInfo), in WORK (default $TMPDIR/optscan-mutate), -j4.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-${TMPDIR:-/tmp}/optscan-mutate}
tree=$work/tree
build=$work/build
mkdir -p "$tree"
# The tree without its builds; src/ is copied afresh for every mutant.
for part in CMakeLists.txt CMakePresets.json cmake doc examples po src tests abi meson meson.build meson_options.txt \
            README.md LICENSE CHANGELOG.md; do
    rm -rf "${tree:?}/$part"
    cp -R "$src/$part" "$tree/$part"
done
cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; exit 2; }

# One mutant a line: the file under src/, a tab, a Perl substitution that
# must change exactly one line of it.
mutants=$(cat <<'M'
getopt.cpp	s/^(\s*)reverse\(first, last\);/$1;/
getopt.cpp	s/if \(e\[0\] != '-' \|\| e\[1\] == '\\0' \|\| s\.dashdash == marker_met\)/if (e[0] != '-' && e[1] == '\\0' || s.dashdash == marker_met)/
getopt.cpp	s/if \(e\[0\] != '-' \|\| e\[1\] == '\\0' \|\| s\.dashdash == marker_met\)/if (e[0] != '-' || e[1] == '\\0' && s.dashdash == marker_met)/
getopt.cpp	s/\(i > s\.argv_index && e\[0\] == '-'\) \|\| s\.dashdash != 0/(i > s.argv_index && e[1] == '-') || s.dashdash != 0/
getopt.cpp	s/nullptr && e\[0\] == '-' && e\[1\] != '\\0' && !is_marker\(e\)\)$/nullptr && e[1] == '-' && e[1] != '\\0' && !is_marker(e))/
help.h	s/c > 0 && c < 256 \? k\[c\]/c > 0 && c < 255 ? k[c]/
lines.cpp	s/if \(b < 0xC2 \|\| b > 0xF4\)/if (b <= 0xC2 || b > 0xF4)/
lines.cpp	s/^(\s*)return 0; (\/\/ a continuation byte)/$1return 1; $2/
completion.cpp	s/\*p >= 0x80 \|\|/*p > 0x80 ||/
M
)

rm -f "$work/alive"
n=0
tab=$(printf '\t')
while IFS="$tab" read -r file expr; do
    n=$((n + 1))
    rm -rf "$tree/src"
    cp -R "$src/src" "$tree/src"
    changed=$(perl -ne "\$n++ if $expr; END { print \$n + 0 }" "$tree/src/$file")
    if [ "$changed" != 1 ]; then
        echo "mutant $n ($file: $expr) changes $changed lines: mend its expression" >&2
        exit 2
    fi
    perl -pi -e "$expr" "$tree/src/$file"
    if ! cmake --build "$build" -j4 >"$work/build.$n.log" 2>&1; then
        echo "mutant $n does not build (see $work/build.$n.log): $file: $expr"
        continue
    fi
    failed=""
    for t in "$build"/tests/*_test "$build"/tests/c_state_test; do
        name=$(basename "$t")
        [ "$name" = huge_test ] && continue
        (cd "$build/tests" && "$t" >"$work/run.$n.$name.log" 2>&1) || failed="$failed $name"
    done
    if [ -n "$failed" ]; then
        echo "mutant $n killed by$failed: $file: $expr"
    else
        echo "mutant $n ALIVE: $file: $expr"
        echo "$n" >>"$work/alive"
    fi
done <<LIST
$mutants
LIST
rm -rf "$tree/src"
cp -R "$src/src" "$tree/src"
if [ -s "$work/alive" ]; then
    exit 1
fi
