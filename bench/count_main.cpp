// SPDX-License-Identifier: MIT
// $Id$
// One whole scan of one command line, for bench/count.sh to count in
// instructions under callgrind: `count LINE VIA` builds the vector of LINE,
// then scans it once in count_scan, the one function callgrind counts, and
// checks the results afterwards.  VIA is getopt (the standard names, or
// getopt_long for the long lines), state (optscan_getopt on a state of its
// own, or optscan_getopt_long), range (optscan::options), or floor: the
// irreducible work of the line, written out by hand.  Prints the number of
// elements scanned (those after argv[0]).  Builds against the header of
// 1.1.0 as well as this one: it uses nothing newer.

#include <optscan/getopt.h>

#include <cstdio>  // printf, fprintf: the element count and the errors
#include <cstring> // memmove, strcmp, strlen
#include <string>
#include <vector>

namespace {

const char optstring[] = "ifro:a";

// About ten entries, as a small program has them; the two names the long
// lines use stand at the end and near it, so that a match walks the table.
const ::option table[] = {
    {"all", no_argument, nullptr, 'a'},       {"block", required_argument, nullptr, 'b'},
    {"color", optional_argument, nullptr, 'c'}, {"debug", no_argument, nullptr, 'd'},
    {"exclude", required_argument, nullptr, 'e'}, {"file", required_argument, nullptr, 'f'},
    {"help", no_argument, nullptr, 'h'},      {"output", required_argument, nullptr, 'o'},
    {"quiet", no_argument, nullptr, 'q'},     {"verbose", no_argument, nullptr, 'v'},
    {nullptr, 0, nullptr, 0},
};

// A line: its group of elements repeated to about 100,000 elements (or one
// run of operands and a last option), and what a whole scan must give.
struct line {
    const char *name;
    std::vector<const char *> group; // repeated
    std::vector<const char *> tail;  // once, after the repetitions
    char kind;                       // its floor: o options only, p with operands, l long names
    long results, args, sum;         // per group: results other than -1, those with an argument, their sum
    int operands;                    // per group, at the end after the scan
};

const line lines[] = {
    {"-i", {"-i"}, {}, 'o', 1, 0, 'i', 0},
    {"-ifr", {"-ifr"}, {}, 'o', 3, 0, 'i' + 'f' + 'r', 0},
    {"-ofile", {"-ofile"}, {}, 'o', 1, 1, 'o', 0},
    {"-o_x", {"-o", "x"}, {}, 'o', 1, 1, 'o', 0},
    {"-o_-i_x", {"-o", "-i", "x"}, {}, 'o', 2, 1, 'o' + 'i', 0},
    {"x_-i", {"x", "-i"}, {}, 'p', 1, 0, 'i', 1},
    {"run", {"x"}, {"-i"}, 'p', 0, 0, 0, 1},
    {"--verbose", {"--verbose"}, {}, 'l', 1, 0, 'v', 0},
    {"--output=file", {"--output=file"}, {}, 'l', 1, 1, 'o', 0},
};

constexpr long elements_wanted = 100000;

// What one scan gave, checked outside the count.
struct outcome {
    long results = 0, args = 0, sum = 0;
    int optind = 0;
};

// The first letter of the option string that is this byte, or null.
inline const char *find(const char *os, char letter)
{
    for (; *os != '\0'; ++os)
        if (*os == letter)
            return os;
    return nullptr;
}

// The letters of the option element e, attached argument included: what any
// scanner must do with it.  Returns 0 for anything else, 2 when the last
// letter wants a separated argument, 1 otherwise.
inline int floor_letters(const char *os, const char *e, outcome &o)
{
    if (e[0] != '-')
        return 0;
    for (const char *p = e + 1;;) {
        const char *place = find(os, *p++);
        if (place == nullptr)
            return 0;
        ++o.results;
        o.sum += static_cast<unsigned char>(place[0]);
        if (place[1] == ':') {
            if (*p == '\0')
                return 2;
            ++o.args;
            return 1;
        }
        if (*p == '\0')
            return 1;
    }
}

// The floors of the lines: per element, read it and test its first byte;
// per letter, find it in the option string, test whether it takes an
// argument and whether the element goes on.  A separated argument costs
// reading the elements up to it and testing their first byte.

// Lines of option elements only.
outcome floor_options(char **argv, const char *os)
{
    outcome o;
    char **p = argv + 1;
    while (*p != nullptr) {
        const int r = floor_letters(os, *p++, o);
        if (r == 0)
            return o;
        if (r == 2) {
            // The separated argument: the first later element that does not
            // begin with '-'; the option elements in between come after it.
            char **a = p;
            while ((*a)[0] == '-')
                ++a;
            ++o.args;
            for (; p < a; ++p)
                if (floor_letters(os, *p, o) != 1)
                    return o;
            ++p;
        }
    }
    o.optind = static_cast<int>(p - argv);
    return o;
}

// Lines with operands: a run of them moves to the end once, the short side
// through a buffer (the lines need no more than eight there).
outcome floor_permute(int argc, char **argv, const char *os)
{
    outcome o;
    int i = 1, limit = argc;
    while (i < limit) {
        if (argv[i][0] == '-') {
            if (floor_letters(os, argv[i], o) != 1)
                return o;
            ++i;
            continue;
        }
        int next = i + 1;
        while (next < limit && argv[next][0] != '-')
            ++next;
        if (next == limit)
            break;
        const std::size_t left = static_cast<std::size_t>(next - i), right = static_cast<std::size_t>(argc - next);
        char *kept[8];
        if (left <= 8) {
            std::memcpy(kept, argv + i, left * sizeof *argv);
            std::memmove(argv + i, argv + next, right * sizeof *argv);
            std::memcpy(argv + argc - left, kept, left * sizeof *argv);
        } else if (right <= 8) {
            std::memcpy(kept, argv + next, right * sizeof *argv);
            std::memmove(argv + i + right, argv + i, left * sizeof *argv);
            std::memcpy(argv + i, kept, right * sizeof *argv);
        } else {
            return o;
        }
        limit -= static_cast<int>(left);
    }
    o.optind = limit;
    return o;
}

// Lines of long names: the table walked to the entry, first bytes compared,
// and the matching entry byte by byte up to the end or '='.
outcome floor_long(char **argv)
{
    outcome o;
    char **p = argv + 1;
    for (; *p != nullptr; ++p) {
        const char *e = *p;
        if (e[0] != '-' || e[1] != '-')
            return o;
        const char *name = e + 2;
        const ::option *t = table;
        std::size_t k = 0;
        for (;; ++t) {
            if (t->name == nullptr)
                return o;
            if (t->name[0] != name[0])
                continue;
            for (k = 1; t->name[k] != '\0' && t->name[k] == name[k];)
                ++k;
            if (t->name[k] == '\0' && (name[k] == '\0' || name[k] == '='))
                break;
        }
        ++o.results;
        o.sum += t->val;
        o.args += name[k] == '=' && t->has_arg != no_argument;
    }
    o.optind = static_cast<int>(p - argv);
    return o;
}

} // namespace

// The counted scan: callgrind's --toggle-collect names it.  noipa keeps the
// line's constants from being folded into it.  The loops count in locals,
// as a program's own would.
extern "C" [[gnu::noipa]] outcome count_scan(int argc, char **argv, const char *os, char kind, char via)
{
    const bool is_long = kind == 'l';
    long results = 0, args = 0, sum = 0;
    int c, ind = 0;
    switch (via) {
    case 'g':
        while ((c = is_long ? getopt_long(argc, argv, os, table, nullptr) : getopt(argc, argv, os)) != -1) {
            ++results;
            sum += c;
            args += optarg != nullptr;
        }
        ind = optind;
        break;
    case 's': {
        optscan_state st = OPTSCAN_STATE_INIT;
        while ((c = is_long ? optscan_getopt_long(&st, argc, argv, os, table, nullptr)
                            : optscan_getopt(&st, argc, argv, os)) != -1) {
            ++results;
            sum += c;
            args += st.optarg != nullptr;
        }
        ind = st.optind;
        break;
    }
    case 'r': {
        optscan::options opts(argc, argv, os, is_long ? table : nullptr);
        for (auto opt : opts) {
            ++results;
            sum += opt.letter;
            args += opt.arg != nullptr;
        }
        ind = opts.scan().index();
        break;
    }
    default:
        return kind == 'l' ? floor_long(argv) : kind == 'p' ? floor_permute(argc, argv, os) : floor_options(argv, os);
    }
    outcome o;
    o.results = results;
    o.args = args;
    o.sum = sum;
    o.optind = ind;
    return o;
}

int main(int argc, char **argv)
{
    const char *vias[] = {"getopt", "state", "range", "floor"};
    const line *l = nullptr;
    for (const line &each : lines)
        if (argc == 3 && std::strcmp(argv[1], each.name) == 0)
            l = &each;
    int via = -1;
    for (int i = 0; i < 4 && argc == 3; ++i)
        if (std::strcmp(argv[2], vias[i]) == 0)
            via = i;
    if (l == nullptr || via < 0) {
        std::fprintf(stderr, "usage: count LINE getopt|state|range|floor; LINE one of:");
        for (const line &each : lines)
            std::fprintf(stderr, " %s", each.name);
        std::fprintf(stderr, "\n");
        return 2;
    }

    // The strings end to end in one block, each element its own copy, as a
    // program receives them.
    const long groups =
        (elements_wanted - static_cast<long>(l->tail.size())) / static_cast<long>(l->group.size());
    std::vector<const char *> elems{"p"};
    for (long g = 0; g < groups; ++g)
        elems.insert(elems.end(), l->group.begin(), l->group.end());
    elems.insert(elems.end(), l->tail.begin(), l->tail.end());
    std::string block;
    for (const char *e : elems)
        block.append(e, std::strlen(e) + 1);
    std::vector<char *> vec;
    for (std::size_t at = 0; at < block.size(); at += std::strlen(&block[at]) + 1)
        vec.push_back(&block[at]);
    const int n = static_cast<int>(vec.size());
    vec.push_back(nullptr);

    const outcome o = count_scan(n, vec.data(), optstring, l->kind, "gsrf"[via]);

    // The line's last option, after the repetitions, is always "-i".
    const long tail = l->tail.empty() ? 0 : 1;
    const outcome want{groups * l->results + tail, groups * l->args, groups * l->sum + tail * 'i',
                       n - static_cast<int>(groups * l->operands)};
    if (o.results != want.results || o.args != want.args || o.sum != want.sum || o.optind != want.optind) {
        std::fprintf(stderr, "%s %s: %ld results, %ld arguments, sum %ld, optind %d; want %ld, %ld, %ld, %d\n",
                     l->name, vias[via], o.results, o.args, o.sum, o.optind, want.results, want.args, want.sum,
                     want.optind);
        return 1;
    }
    std::printf("%d\n", n - 1);
    return 0;
}
