// SPDX-License-Identifier: MIT
// A C++ program that uses the range-for form and reads the operands after
// the loop.

#include <optscan/getopt.h>

#include <cstdio>  // fprintf: name the mismatch
#include <cstring> // strcmp

namespace {

char e0[] = "p", e1[] = "-a", e2[] = "-o", e3[] = "-b", e4[] = "out", e5[] = "x", e6[] = "file";
char *elements[] = {e0, e1, e2, e3, e4, e5, e6, nullptr};

bool same(const char *a, const char *b) { return a && b ? std::strcmp(a, b) == 0 : a == b; }

} // namespace

int main()
{
    // Stop mode keeps the outcome free of POSIXLY_CORRECT.  The separated
    // arguments go to their letters in order: o gets "out", b gets "x".
    optscan::options opts(7, elements, "+ab:o:");
    bool a = false;
    const char *o = nullptr, *b = nullptr;
    int others = 0;
    for (auto opt : opts)
        switch (opt.letter) {
        case 'a': a = true; break;
        case 'b': b = opt.arg; break;
        case 'o': o = opt.arg; break;
        default: ++others;
        }
    auto ops = opts.operands();
    if (!a || !same(o, "out") || !same(b, "x") || others != 0 || ops.end() - ops.begin() != 1 ||
        !same(*ops.begin(), "file")) {
        std::fprintf(stderr, "a %d, o %s, b %s, %d others, %d operands\n", a, o ? o : "(null)",
                     b ? b : "(null)", others, static_cast<int>(ops.end() - ops.begin()));
        return 1;
    }
    // The object's scan leaves the process-wide one alone.
    if (optind != 0) {
        std::fprintf(stderr, "optind %d after a scanner object's scan\n", optind);
        return 1;
    }
    return 0;
}
