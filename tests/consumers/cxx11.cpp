// SPDX-License-Identifier: MIT
// A C++11 program on the header's C interface: the library's own standard
// must not become the program's.
#include <optscan/getopt.h>

#include <cstdio>  // fprintf: name the mismatch
#include <cstring> // strcmp

#ifdef _MSVC_LANG /* MSVC's __cplusplus stays 199711L */
static_assert(_MSVC_LANG == 201103L, "not compiled as C++11");
#else
static_assert(__cplusplus == 201103L, "not compiled as C++11");
#endif

int main()
{
    static char p[] = "p", o[] = "-o", v[] = "-v", out[] = "out", in[] = "in";
    static char *line[] = {p, o, v, out, in, nullptr};
    optscan_state st = OPTSCAN_STATE_INIT;
    // "-o" takes "out" from behind "-v", which is read afterwards.
    int c1 = optscan_getopt(&st, 5, line, "vo:");
    const char *arg = st.optarg;
    int c2 = optscan_getopt(&st, 5, line, "vo:");
    int c3 = optscan_getopt(&st, 5, line, "vo:");
    if (c1 != 'o' || !arg || std::strcmp(arg, "out") != 0 || c2 != 'v' || c3 != -1 || st.optind != 4 ||
        line[st.optind] != in) {
        std::fprintf(stderr, "%d \"%s\" %d %d @%d\n", c1, arg ? arg : "(null)", c2, c3, st.optind);
        return 1;
    }
    return 0;
}
