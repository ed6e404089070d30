#!/bin/sh
# SPDX-License-Identifier: MIT
# vendor.sh SRC WORK CC CXX [EMULATOR...]: builds programs against a copy of
# the library in a tree of their own, as a project that vendors it would,
# with plain compiler commands and no build system, and runs them (through
# EMULATOR for another target).  CFLAGS, CXXFLAGS and LDFLAGS come from the
# environment, and NM and OBJDUMP (default: nm, objdump) read the results.
#   - The header and sources side by side in third_party/optscan/, the
#     project's include path at their parent: scan.c, which includes
#     <optscan/getopt.h>.
#   - The header copied in as the program's own <getopt.h>, compat/ on the
#     include path of the library and of the program: own_getopt.c as C and
#     as C++, the C library's <unistd.h> before and after.
# The sources are compiled as doc/using.md says, without exceptions and RTTI,
# and a C program is linked by the C compiler alone: the objects may name
# nothing but a few C library functions, a Windows program then imports no
# C++ runtime DLL, and no scanner of the C library's is linked beside.  Last, a program that calls only getopt, or
# only optscan_getopt, linked with unused sections dropped, holds none of
# the long-option code, none of the wide scan, none of the help, and no printf-family
# function that the same program without a scanner lacks; one that calls
# only optscan_wgetopt holds no narrow entry point and no long-option code.
# A program that calls only getopt, linked against the shared C library
# and an archive (AR, default the ar beside NM) of getopt_names.cpp
# compiled once per entry point, holds no getopt_long.
set -eu
src=$1 work=$2 cc=$3 cxx=$4
shift 4
nm=${NM:-nm} objdump=${OBJDUMP:-objdump}
ar=${AR:-${nm%nm}ar}
lib_flags="-std=c++17 -fno-exceptions -fno-rtti"
# Clang's UBSan checks calls through function pointers by the C++
# runtime's type information, which a C program does not link.
if $cxx --version 2>/dev/null | grep -q clang; then
    lib_flags="$lib_flags -fno-sanitize=function"
fi
rm -rf "$work"
mkdir -p "$work/third_party/optscan" "$work/compat"
for dir in third_party/optscan compat; do
    cp "$src/src/getopt.h" "$src/src/getopt.cpp" "$src/src/getopt_names.cpp" "$src/src/lines.h" "$src/src/lines.cpp" "$work/$dir/"
    cp "$src/src/help.h" "$src/src/help.cpp" "$src/src/completion.cpp" "$work/$dir/"
done
cp "$src/tests/consumers/scan.c" "$src/tests/consumers/own_getopt.c" "$src/tests/consumers/own_getopt.cpp" "$work/"
cd "$work"
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# What the library's objects may leave to the C library, beside the
# compiler's own helpers and a sanitizer's hooks: output to stderr and its
# file, string and memory functions, the environment, the stream's lock,
# for the wide lines the encoding and, on Windows, the console and the
# translation mode of a stream (_setmode), with wide output (fputws), for
# the help the width of a terminal or console, and the C runtime's own
# index of the image's thread-local data (MinGW-w64).
allowed='^(__imp_)?(fwrite|fflush|_?fileno|_?write|stderr|__acrt_iob_func|__iob_func|_impure_ptr|strcmp|strncmp|strcspn|strlen|memchr|memmove|memcpy|memset|getenv|flockfile|funlockfile|_lock_file|_unlock_file|wcslen|wcrtomb|_get_osfhandle|GetConsoleMode|WriteConsoleW|_setmode|fputws|ioctl|GetConsoleScreenBufferInfo|_tls_index|_tls_start)$'
helpers='^(__aeabi_[a-z0-9]+|__stack_chk_(fail|guard)|__chkstk_ms|__(u?(div|mod)|ashl|ashr|lshr|mul)[sdt]i3|_GLOBAL_OFFSET_TABLE_|__(a|ub|t|hwa|m)san_[A-Za-z0-9_]+|__sanitizer_[A-Za-z0-9_]+)$'
only_c_library() {
    $nm --defined-only "$@" | awk 'NF == 3 { print $3 }' | sort -u >defined.names
    bad=$($nm -u "$@" | awk 'NF == 2 { print $2 }' | sort -u | comm -23 - defined.names |
          grep -Ev "$allowed" | grep -Ev "$helpers" || true)
    [ -z "$bad" ] || fail "$* need more than the C library:" $bad
}
no_cxx_dll() {
    if $objdump -p "$1" 2>/dev/null | grep -q 'DLL Name'; then
        ! $objdump -p "$1" | grep -Ei 'DLL Name: .*(stdc\+\+|c\+\+)' || fail "$1 imports a C++ runtime DLL"
    fi
}

set -x
$cxx ${CXXFLAGS:-} $lib_flags -c third_party/optscan/getopt.cpp -o getopt.o
$cxx ${CXXFLAGS:-} $lib_flags -c third_party/optscan/getopt_names.cpp -o getopt_names.o
$cxx ${CXXFLAGS:-} $lib_flags -c third_party/optscan/lines.cpp -o lines.o
$cxx ${CXXFLAGS:-} $lib_flags -c third_party/optscan/help.cpp -o help.o
$cxx ${CXXFLAGS:-} $lib_flags -c third_party/optscan/completion.cpp -o completion.o
only_c_library getopt.o getopt_names.o lines.o help.o completion.o
$cc ${CFLAGS:-} -Ithird_party -c scan.c -o scan.o
$cc ${LDFLAGS:-} -Wl,-Map=scan.map scan.o getopt.o getopt_names.o lines.o help.o completion.o -o scan.exe
no_cxx_dll scan.exe
# The C library's own scanner (newlib's, MinGW's) stays out of the link:
# no archive member of a scanner's name, so no duplicate definitions.
! grep -E '\([^)]*getopt[^)]*[.]o(bj)?\)' scan.map || fail "scan.exe links a C library's scanner too"
"$@" ./scan.exe

$cxx ${CXXFLAGS:-} $lib_flags -Icompat -c compat/getopt.cpp -o compat_getopt.o
$cxx ${CXXFLAGS:-} $lib_flags -Icompat -c compat/getopt_names.cpp -o compat_getopt_names.o
$cxx ${CXXFLAGS:-} $lib_flags -Icompat -c compat/lines.cpp -o compat_lines.o
$cxx ${CXXFLAGS:-} $lib_flags -Icompat -c compat/help.cpp -o compat_help.o
$cxx ${CXXFLAGS:-} $lib_flags -Icompat -c compat/completion.cpp -o compat_completion.o
only_c_library compat_getopt.o compat_getopt_names.o compat_lines.o compat_help.o compat_completion.o
for order in unistd_first unistd_after; do
    case $order in unistd_after) def=-DUNISTD_AFTER ;; *) def= ;; esac
    $cc ${CFLAGS:-} -std=c99 $def -Icompat -c own_getopt.c -o own_c_$order.o
    $cc ${LDFLAGS:-} own_c_$order.o compat_getopt.o compat_getopt_names.o compat_lines.o compat_help.o \
        compat_completion.o -o own_c_$order.exe
    "$@" ./own_c_$order.exe
    $cxx ${CXXFLAGS:-} -std=c++17 $def -Icompat -I. -c own_getopt.cpp -o own_cxx_$order.o
    $cxx ${LDFLAGS:-} own_cxx_$order.o compat_getopt.o compat_getopt_names.o compat_lines.o compat_help.o \
        compat_completion.o -o own_cxx_$order.exe
    "$@" ./own_cxx_$order.exe
done

# Unused sections dropped: optimised for size, not inlined, so that each of
# the library's functions keeps a symbol of its own, without unwind tables,
# whose entries keep every function alive in a Windows link, and not
# instrumented, since a sanitizer keeps every global alive; linked statically, since a dynamic
# link keeps every definition that the shared C library has too, to take
# its place there.  The program without a scanner links no library object.
gc_flags="-Os -fno-inline -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections"
gc_link="-static -Wl,--gc-sections $(printf '%s\n' ${LDFLAGS:-} | grep -v '^-fsanitize' | tr '\n' ' ')"
# Position-independent code for 32-bit PowerPC keeps the address of every
# function its object takes in one table (.got2) of the object, which keeps
# each such function whatever calls it: there the check builds without it,
# as a static program is built, so that what it sees is what the calls bring.
case $($cc -dumpmachine) in
powerpc-* | powerpcle-*)
    gc_flags="$gc_flags -fno-pie"
    gc_link="$gc_link -no-pie"
    ;;
esac
$cxx $gc_flags $lib_flags -c third_party/optscan/getopt.cpp -o gc_lib.o
$cxx $gc_flags $lib_flags -c third_party/optscan/getopt_names.cpp -o gc_lib_names.o
$cxx $gc_flags $lib_flags -c third_party/optscan/lines.cpp -o gc_lib_lines.o
$cxx $gc_flags $lib_flags -c third_party/optscan/help.cpp -o gc_lib_help.o
$cxx $gc_flags $lib_flags -c third_party/optscan/completion.cpp -o gc_lib_completion.o
cat >gc_none.c <<'EOF'
int main(int argc, char **argv) { return argc > 1 && argv[1][0] == 'x'; }
EOF
cat >gc_getopt.c <<'EOF'
#include <optscan/getopt.h>
int main(int argc, char **argv) { int n = 0; while (getopt(argc, argv, "ab:") != -1) ++n; return n; }
EOF
cat >gc_state.c <<'EOF'
#include <optscan/getopt.h>
int main(int argc, char **argv)
{
    struct optscan_state st = OPTSCAN_STATE_INIT;
    int n = 0;
    while (optscan_getopt(&st, argc, argv, "ab:") != -1) ++n;
    return n;
}
EOF
cat >gc_wide.c <<'EOF'
#include <optscan/getopt.h>
int main(int argc, char **argv)
{
    static wchar_t prog[] = L"p", a[] = L"-a";
    wchar_t *wargv[] = {prog, a, 0};
    struct optscan_wstate st = OPTSCAN_WSTATE_INIT;
    int n = 0;
    (void)argv;
    while (optscan_wgetopt(&st, argc > 2 ? 2 : argc, wargv, L"ab:") != -1) ++n;
    return n;
}
EOF
# A symbol's name alone: a function template's demangled form also has its
# return type and its arguments (least<unsigned long long> is no long option).
names() { $nm -C --defined-only "$1" | sed -E 's/^ *[0-9a-fA-F]* +[A-Za-z?-] +//; s/\(anonymous namespace\):://g; s/\(.*//; s/<.*//; s/.* //' | grep -v '^[.]' | sort -u; }
for p in none getopt state wide; do
    $cc $gc_flags -Ithird_party -c gc_$p.c -o gc_$p.o
    case $p in none) lib= ;; *) lib="gc_lib.o gc_lib_names.o gc_lib_lines.o gc_lib_help.o gc_lib_completion.o" ;; esac
    $cc $gc_link gc_$p.o $lib -o gc_$p.exe
done
names gc_none.exe >gc_none.names
for p in getopt state; do
    names gc_$p.exe >gc_$p.names
    grep -q "getopt" gc_$p.names || fail "gc_$p.exe: no scanner found among its symbols"
    extra=$(comm -13 gc_none.names gc_$p.names | grep -v 'std::' |
            grep -Ei 'long|match|suggest|distance|ambig|printf|optscan_(help|completion|doc_check)|describe' || true)
    [ -z "$extra" ] || fail "gc_$p.exe links what it never calls:" $extra
    # The wide scan shows in the types of its symbols, which names() drops;
    # one at the address of a char function is that function, folded by
    # the compiler with its identical wide twin, and no wide code.
    wide=$($nm -C "gc_$p.exe" | awk 'NF >= 3 { a = $1; $1 = ""; $2 = ""; if ($0 ~ /wchar_t|optscan_w|WriteConsole/) w[a] = $0; else n[a] = 1 }
                                    END { for (a in w) if (!(a in n)) print w[a] }')
    [ -z "$wide" ] || fail "gc_$p.exe links the wide scan, which it never calls:" $wide
done
names gc_wide.exe >gc_wide.names
grep -q "optscan_wgetopt" gc_wide.names || fail "gc_wide.exe: no wide scanner found among its symbols"
extra=$(comm -13 gc_none.names gc_wide.names | grep -v 'std::' |
        grep -Ei 'long|match|suggest|distance|ambig|printf|^optscan_getopt|^getopt|optscan_(help|completion|doc_check)|describe' || true)
[ -z "$extra" ] || fail "gc_wide.exe links what it never calls:" $extra
narrow=$($nm -C gc_wide.exe | awk 'NF >= 3 { a = $1; $1 = ""; $2 = ""; if ($0 ~ /<char[,>]/) c[a] = $0; else n[a] = 1 }
                                   END { for (a in c) if (!(a in n)) print c[a] }')
[ -z "$narrow" ] || fail "gc_wide.exe links the char scan, which it never calls:" $narrow

# Against the shared C library, which has the standard names too, the
# program exports each one it defines, to take the library's place, and a
# link keeps what it exports: only an archive member of its own for each
# entry point keeps an uncalled one out.
for part in GETOPT GETOPT_LONG GETOPT_LONG_ONLY; do
    $cxx $gc_flags $lib_flags -DOPTSCAN_NAMES_$part -c third_party/optscan/getopt_names.cpp -o gc_names_$part.o
done
rm -f libgc.a
$ar rcs libgc.a gc_lib.o gc_lib_lines.o gc_names_GETOPT.o gc_names_GETOPT_LONG.o gc_names_GETOPT_LONG_ONLY.o
$cc ${gc_link#-static } gc_none.o -o gc_none_dynamic.exe
$cc ${gc_link#-static } gc_getopt.o libgc.a -o gc_getopt_dynamic.exe
names gc_none_dynamic.exe >gc_none_dynamic.names
names gc_getopt_dynamic.exe >gc_getopt_dynamic.names
grep -q "^getopt$" gc_getopt_dynamic.names || fail "gc_getopt_dynamic.exe: no getopt found among its symbols"
extra=$(comm -13 gc_none_dynamic.names gc_getopt_dynamic.names | grep -Ei 'long|match|suggest|distance|ambig' || true)
[ -z "$extra" ] || fail "gc_getopt_dynamic.exe links what it never calls:" $extra
