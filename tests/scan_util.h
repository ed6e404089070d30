// Vectors and stderr capture for the in-process scanner tests.
#ifndef OPTSCAN_TESTS_SCAN_UTIL_H
#define OPTSCAN_TESTS_SCAN_UTIL_H

#include <unistd.h> // dup, dup2, sysconf

#include <sys/mman.h> // guard pages behind each vector

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

const long page = sysconf(_SC_PAGESIZE);

// A fresh mapping per vector, never unmapped, so no two scans share an
// address. The terminating null is the last word before an inaccessible
// page: reading or moving anything past it faults.
char **place(const std::vector<char *> &elems)
{
    void *m = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED || mprotect(static_cast<char *>(m) + page, page, PROT_NONE) != 0)
        std::abort();
    char **end = reinterpret_cast<char **>(static_cast<char *>(m) + page);
    char **argv = end - elems.size() - 1;
    for (std::size_t i = 0; i < elems.size(); ++i)
        argv[i] = elems[i];
    argv[elems.size()] = nullptr;
    return argv;
}

// Element texts live as long as the program.
char *keep(const char *s)
{
    static std::deque<std::string> texts;
    return texts.emplace_back(s).data();
}

// Vector "p" followed by the elements.
char **make_argv(const std::vector<const char *> &elements)
{
    std::vector<char *> v{keep("p")};
    for (const char *e : elements)
        v.push_back(keep(e));
    return place(v);
}

template <class F> std::string stderr_of(F f)
{
    std::FILE *tmp = std::tmpfile();
    std::fflush(stderr);
    int saved = dup(2);
    dup2(fileno(tmp), 2);
    f();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    std::rewind(tmp);
    for (int c; (c = std::fgetc(tmp)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(tmp);
    return text;
}

std::string letter(int c)
{
    return c > 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(c) + ">";
}

std::string show(char *const *argv, int argc)
{
    std::string s;
    for (int i = 1; i < argc; ++i)
        s += (i > 1 ? " " : "") + (argv[i][0] ? std::string(argv[i]) : "''");
    return s;
}

// Left in optarg and optind before every call: the scanner must overwrite both.
char stale[] = "stale";
constexpr int stale_optind = -77;
// optopt at the start of every scan, so that an unchanged optopt shows.
constexpr int fresh_optopt = '#';

} // namespace

#endif // OPTSCAN_TESTS_SCAN_UTIL_H
