// SPDX-License-Identifier: MIT
// A C++ program as it was written against 1.0: the loop value bound to two
// names, options made of two values, the iterator, the scanner and the
// standard names.  It compiles unchanged, under strict warnings, and scans
// as it did.

#include <optscan/getopt.h>

#include <cstdio>  // fprintf: name the mismatch
#include <cstring> // strcmp
#include <string>
#include <vector>

namespace {

// A fresh writable copy of one command line for each scan.  Stop mode
// keeps the outcome free of POSIXLY_CORRECT; the separated arguments go to
// their letters in order: o gets "out", b gets "x".
struct command_line {
    std::vector<std::string> text{"p", "-a", "-o", "-b", "out", "x", "file"};
    std::vector<char *> ptr;
    command_line()
    {
        for (auto &t : text)
            ptr.push_back(t.data());
        ptr.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(text.size()); }
    char **argv() { return ptr.data(); }
};

const char optstring[] = "+ab:o:";
const char expected[] = "a o=out b=x";

void add(std::string &seen, int letter, const char *arg)
{
    if (!seen.empty())
        seen += ' ';
    seen += static_cast<char>(letter);
    if (arg != nullptr)
        seen += std::string("=") + arg;
}

int failures = 0;

void check(const std::string &seen, const char *want, const char *how)
{
    if (seen != want) {
        std::fprintf(stderr, "%s: \"%s\", not \"%s\"\n", how, seen.c_str(), want);
        ++failures;
    }
}

} // namespace

int main()
{
    std::string seen;
    command_line by_value;
    for (auto [letter, arg] : optscan::options(by_value.argc(), by_value.argv(), optstring))
        add(seen, letter, arg);
    check(seen, expected, "auto [letter, arg]");

    command_line by_iterator;
    optscan::options opts(by_iterator.argc(), by_iterator.argv(), optstring);
    std::vector<optscan::option> got;
    for (optscan::options::iterator it = opts.begin(); it != opts.end(); ++it)
        got.push_back(*it);
    const std::vector<optscan::option> want = {
        {'a', nullptr}, {'o', by_iterator.argv()[4]}, {'b', by_iterator.argv()[5]}};
    seen.clear();
    for (std::size_t i = 0; i < got.size(); ++i) {
        const auto &[letter, arg] = got[i];
        const bool same = i < want.size() && letter == want[i].letter &&
                          (arg == nullptr ? want[i].arg == nullptr : std::strcmp(arg, want[i].arg) == 0);
        add(seen, same ? letter : '!', arg);
    }
    check(seen, got.size() == want.size() ? expected : "(another count)", "options made of two values");
    seen.clear();
    for (char *operand : opts.operands())
        seen += operand;
    check(seen, "file", "operands");

    command_line by_scanner;
    optscan::scanner s(by_scanner.argc(), by_scanner.argv(), "+b:o:");
    s.diagnostics(false);
    seen.clear();
    for (int c; (c = s.next()) != -1;) {
        add(seen, c, s.arg());
        if (c == '?')
            seen += static_cast<char>(s.error_letter());
    }
    seen += "@" + std::to_string(s.index());
    check(seen, "?a o=out b=x@6", "scanner, -a unknown");

    command_line by_getopt;
    opterr = 0;
    seen.clear();
    for (int c; (c = getopt(by_getopt.argc(), by_getopt.argv(), optstring)) != -1;)
        add(seen, c, optarg);
    seen += "@" + std::to_string(optind);
    check(seen, "a o=out b=x@6", "getopt");
    return failures == 0 ? 0 : 1;
}
