// SPDX-License-Identifier: MIT
// The random cross-check of the completion scripts against the scan.
//
//   cross make SHELL SEED COUNT DIR
//       writes random tables' scripts for SHELL into DIR/scripts (one
//       program pK per table), their names into DIR/names, and about COUNT
//       random command lines, each ending where a word is being completed,
//       into DIR/rows (and DIR/rows-posix for the tables scanned with
//       POSIXLY_CORRECT set).
//   cross check SHELL SEED COUNT FILES GOT GOT-POSIX
//       reads what the shell did with each row (the words its own quote
//       removal made of the line with "qq" appended to the word at the
//       cursor, and the candidates its completion offered), scans those
//       words with the same table, and says where the two disagree.
//
// The rule checked: the appended text is an option's argument exactly when
// the candidates are that option's values (only those that do not begin
// with '-' for a separate word) or files or directories, with what stands
// before the argument in the word, those that start as the text typed
// of it; an operand gets files.  Where the shell's own matching decides
// (no value or name starts so), a line is left unchecked.  FILES lists
// the working directory and its "other dir", a directory with a '/'.
// OPTSCAN_CROSS_REPORT=1 prints the disagreements and still succeeds.
// OPTSCAN_CROSS_LEAVE_OUT, a list of escapes, redirections, duplicates,
// dash-values, value-dirs, wrappers (a line that starts with sudo, in zsh
// and fish, whose own completions hand the rest on), exact-names and
// pass-unknown (a program that scans with OPTSCAN_EXACT_NAMES or with
// OPTSCAN_PASS_UNKNOWN), makes rows without them, to tell which of
// them a disagreement needs.

#include <optscan/getopt.h>

#include "../platform.h" // set_env, unset_env
#include "../splitmix.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool left_out(const char *what)
{
    const char *list = std::getenv("OPTSCAN_CROSS_LEAVE_OUT");
    return list != nullptr && (std::string(",") + list + ",").find(std::string(",") + what + ",") != std::string::npos;
}

// Random cases from a seed, the same on every platform.
struct rng : splitmix64 {
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T> const T &pick(const std::vector<T> &v) { return v[static_cast<size_t>(below(static_cast<int>(v.size())))]; }
};

// One option of a table: a letter, names (more than one are duplicate
// entries, the same has_arg, flag and val, which the scan takes as one),
// and its doc, which names the letter and the first of the entries, or
// (the letter's own) the entry; each other entry has a doc of its own.
struct opt {
    int letter = 0;
    std::vector<std::string> names;
    int has_arg = 0;
    int val = 0;
    bool documented = true;
    std::string doc_name;            // "-x" or "--name", as the doc names it
    std::string arg;                 // FILE, PATH, DIR, N, or V for values
    std::vector<std::string> values; // for V
    std::string value_text;          // the values, as the doc gives them
};

enum ordering { permute, stop, inorder, posix };

struct table {
    ordering mode;
    int flags;  // of the scan: OPTSCAN_EXACT_NAMES, OPTSCAN_PASS_UNKNOWN
    std::string optstring;
    std::vector<opt> opts;
    std::vector<std::string> entry_names; // the table's entries, in order
    std::vector<int> entry_opt;           // the option of each
    std::vector<opt> entry_doc;           // the doc that names each
    std::vector<option> longopts;
    std::vector<optscan_doc> docs;

    int by_letter(int c) const
    {
        for (size_t i = 0; i < opts.size(); ++i)
            if (opts[i].letter == c)
                return static_cast<int>(i);
        return -1;
    }
    std::vector<int> letters() const
    {
        std::vector<int> l;
        for (const opt &o : opts)
            if (o.letter != 0)
                l.push_back(o.letter);
        return l;
    }
    std::vector<std::string> names() const { return entry_names; }
};

// Names that abbreviate one another, and pairs a program may give one
// option, as color and colour.
const std::vector<std::string> name_pool = {"mode",  "modus",   "mod",     "output", "out",  "level", "color",
                                            "colour", "dir",    "dry-run", "data",   "verbose", "version",
                                            "name",   "quiet",  "q",       "long-name", "x"};
const std::vector<std::string> all_values = {"fast", "slow", "auto", "-1", "0", "never", "-x", "sub"};
const std::string letter_pool = "abcdefghijklmnoprstuvwxyzABCDEFGH0";

// What a doc says of the argument: values, a kind of name, or nothing.
void doc_argument(rng &r, opt &o, int i, const std::vector<std::string> &value_pool)
{
    o.arg.clear();
    o.values.clear();
    if (o.has_arg != no_argument) {
        const int a = r.below(10);
        o.arg = a < 5 ? "V" : a < 7 ? "FILE" : a < 8 ? "PATH" : a < 9 ? "DIR" : "N";
        if (o.arg == "V") {
            const int nv = 1 + r.below(3);
            for (int j = 0; j < nv; ++j) {
                std::string v = r.chance(70) ? r.pick(value_pool) : "v" + std::to_string(i) + static_cast<char>('a' + j);
                if (std::find(o.values.begin(), o.values.end(), v) == o.values.end())
                    o.values.push_back(v);
            }
        }
    }
    o.value_text.clear();
    for (const std::string &v : o.values)
        o.value_text += (o.value_text.empty() ? "" : " ") + v;
}

table make_table(rng &r, int k)
{
    std::vector<std::string> value_pool;
    for (const std::string &v : all_values)
        if (!(v[0] == '-' && left_out("dash-values")) && !((v == "fast" || v == "sub") && left_out("value-dirs")))
            value_pool.push_back(v);
    table t;
    t.mode = static_cast<ordering>(k % 4);
    t.flags = (r.chance(20) && !left_out("exact-names") ? OPTSCAN_EXACT_NAMES : 0) |
              (r.chance(15) && !left_out("pass-unknown") ? OPTSCAN_PASS_UNKNOWN : 0);
    const int n = 2 + r.below(6);
    std::vector<std::string> free_names = name_pool;
    std::string free_letters = letter_pool;
    for (int i = 0; i < n; ++i) {
        opt o;
        const int shape = r.below(10); // letter alone, name alone, both
        if (shape < 7 && !free_letters.empty()) {
            const size_t at = static_cast<size_t>(r.below(static_cast<int>(free_letters.size())));
            o.letter = static_cast<unsigned char>(free_letters[at]);
            free_letters.erase(at, 1);
        }
        const int names = shape >= 3 || o.letter == 0 ? 1 + (r.chance(40) && !left_out("duplicates") ? 1 : 0) : 0;
        for (int j = 0; j < names && !free_names.empty(); ++j) {
            size_t at = static_cast<size_t>(r.below(static_cast<int>(free_names.size())));
            // A second name mostly starts as the first, as colour and color.
            for (size_t c = 0; j > 0 && c < free_names.size() && r.chance(70); ++c)
                if (free_names[c].compare(0, 3, o.names[0], 0, 3) == 0) {
                    at = c;
                    break;
                }
            o.names.push_back(free_names[at]);
            free_names.erase(free_names.begin() + static_cast<long>(at));
        }
        if (o.letter == 0 && o.names.empty())
            continue;
        o.has_arg = r.below(10) < 3 ? no_argument : r.below(10) < 7 ? required_argument : optional_argument;
        o.val = o.letter != 0 ? o.letter : 1000 + i;
        o.doc_name = o.letter != 0 && (o.names.empty() || r.chance(50)) ? std::string("-") + static_cast<char>(o.letter)
                                                                       : "--" + r.pick(o.names);
        o.documented = r.chance(92);
        doc_argument(r, o, i, value_pool);
        t.opts.push_back(o);
    }
    // The option string: the ordering's mark, the letters in a random order.
    t.optstring = t.mode == stop ? "+" : t.mode == inorder ? "-" : "";
    if (r.chance(15))
        t.optstring += ':';
    std::vector<int> order;
    for (size_t i = 0; i < t.opts.size(); ++i)
        order.push_back(static_cast<int>(i));
    for (size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[static_cast<size_t>(r.below(static_cast<int>(i)))]);
    for (int i : order) {
        const opt &o = t.opts[static_cast<size_t>(i)];
        if (o.letter == 0)
            continue;
        t.optstring += static_cast<char>(o.letter);
        t.optstring += o.has_arg == required_argument ? ":" : o.has_arg == optional_argument ? "::" : "";
    }
    // The entries, shuffled, the duplicates among them.
    for (size_t i = 0; i < t.opts.size(); ++i)
        for (const std::string &name : t.opts[i].names) {
            t.entry_names.push_back(name);
            t.entry_opt.push_back(static_cast<int>(i));
        }
    for (size_t i = t.entry_names.size(); i > 1; --i) {
        const size_t j = static_cast<size_t>(r.below(static_cast<int>(i)));
        std::swap(t.entry_names[i - 1], t.entry_names[j]);
        std::swap(t.entry_opt[i - 1], t.entry_opt[j]);
    }
    // The option's doc names the letter with the first of its entries, or
    // that entry; each later one (a duplicate) has its own, mostly alike.
    std::vector<bool> first(t.opts.size(), true);
    for (size_t i = 0; i < t.entry_names.size(); ++i) {
        const size_t g = static_cast<size_t>(t.entry_opt[i]);
        opt &o = t.opts[g];
        if (first[g]) {
            first[g] = false;
            if (o.letter == 0 || o.doc_name[1] == '-')
                o.doc_name = "--" + t.entry_names[i];
            t.entry_doc.push_back(o);
            continue;
        }
        opt d = o;
        d.doc_name = "--" + t.entry_names[i];
        if (r.chance(30))
            doc_argument(r, d, 9, value_pool);
        t.entry_doc.push_back(d);
    }
    for (size_t i = 0; i < t.entry_names.size(); ++i) {
        const opt &o = t.opts[static_cast<size_t>(t.entry_opt[i])];
        t.longopts.push_back({t.entry_names[i].c_str(), o.has_arg, nullptr, o.val});
    }
    t.longopts.push_back({nullptr, 0, nullptr, 0});
    auto add = [&](const opt &o) {
        if (o.documented)
            t.docs.push_back({o.doc_name.c_str(), o.arg.empty() ? nullptr : o.arg == "V" ? "VALUE" : o.arg.c_str(),
                              o.values.empty() ? nullptr : o.value_text.c_str(), "what it does"});
    };
    for (const opt &o : t.opts)
        add(o);
    for (size_t i = 0; i < t.entry_doc.size(); ++i)
        if (t.entry_doc[i].doc_name != t.opts[static_cast<size_t>(t.entry_opt[i])].doc_name)
            add(t.entry_doc[i]);
    t.docs.push_back({nullptr, nullptr, nullptr, nullptr});
    return t;
}

std::vector<table> make_tables(std::uint64_t seed, int count)
{
    rng r{{seed}};
    const int n = std::max(4, count / 25);
    std::vector<table> tables;
    tables.reserve(static_cast<size_t>(n)); // the docs point into the tables
    for (int k = 0; k < n; ++k)
        tables.push_back(make_table(r, k));
    return tables;
}

// A word as the shell's text: plain, escaped, in single or double quotes,
// or two such pieces joined.  Only quotes and backslashes that bash, zsh
// and fish read alike.
bool special(char c) { return c == ' ' || c == '"' || c == '\'' || c == '\\'; }

std::string escaped(const std::string &w)
{
    std::string s;
    for (char c : w) {
        if (special(c))
            s += '\\';
        s += c;
    }
    return s;
}

std::string quoted_piece(rng &r, const std::string &w)
{
    int how = r.below(3);
    if (left_out("escapes"))
        how = w.find('\'') == std::string::npos ? 1 : 2;
    if (how == 1 && w.find_first_of("'\\") == std::string::npos)
        return "'" + w + "'";
    if (how == 2) {
        std::string s = "\"";
        for (char c : w) {
            if (c == '"' || c == '\\')
                s += '\\';
            s += c;
        }
        return s + "\"";
    }
    return w.empty() ? "''" : escaped(w);
}

std::string render(rng &r, const std::string &w)
{
    if (left_out("escapes") && w.find_first_of("\"\\") != std::string::npos)
        return "x";
    if (!w.empty() && r.chance(40) && std::none_of(w.begin(), w.end(), special))
        return w;
    if (w.size() > 1 && r.chance(30)) {
        const size_t at = 1 + static_cast<size_t>(r.below(static_cast<int>(w.size()) - 1));
        const std::string head = quoted_piece(r, w.substr(0, at)); // first: the same rows on every compiler
        return head + quoted_piece(r, w.substr(at));
    }
    return quoted_piece(r, w);
}

const std::vector<std::string> word_pool = {"fast", "slow", "x",     "sp ace", "a\"b",       "it's", "back\\slash",
                                            "",     "-1",   "a=b",   " lead",  "trail ",     "a.txt", "sub",
                                            "-",    "two  blanks",   "q\\\"x", "other dir/", "0"};
const std::vector<std::string> redirections = {"2>/dev/null", ">log", ">>log", "2>>log", "2>log"};

std::string some_value(rng &r, const table &t)
{
    const opt &o = r.pick(t.opts);
    return !o.values.empty() && r.chance(70) ? r.pick(o.values) : r.pick(word_pool);
}

std::string abbreviation(rng &r, const std::string &name)
{
    return name.substr(0, 1 + static_cast<size_t>(r.below(static_cast<int>(name.size()))));
}

std::string cluster(rng &r, const table &t, int most)
{
    const std::vector<int> l = t.letters();
    std::string s = "-";
    const int n = 1 + r.below(most);
    for (int i = 0; i < n; ++i)
        s += l.empty() || r.chance(8) ? 'Z' : static_cast<char>(r.pick(l));
    return s;
}

// One word before the cursor, as the program gets it.
std::string some_word(rng &r, const table &t)
{
    const int what = r.below(100);
    const opt &o = r.pick(t.opts);
    if (what < 55) {
        const int form = r.below(8);
        if (form == 0 && o.letter != 0)
            return std::string("-") + static_cast<char>(o.letter);
        if (form == 1 && o.letter != 0)
            return std::string("-") + static_cast<char>(o.letter) + some_value(r, t);
        if (form == 2 && !o.names.empty())
            return "--" + r.pick(o.names);
        if (form == 3 && !o.names.empty())
            return "--" + abbreviation(r, r.pick(o.names));
        if (form == 4 && !o.names.empty()) {
            const std::string name = r.chance(50) ? r.pick(o.names) : abbreviation(r, r.pick(o.names));
            return "--" + name + "=" + (r.chance(20) ? "" : some_value(r, t));
        }
        if (form == 5) {
            const std::string letters = cluster(r, t, 4);
            return letters + (r.chance(30) ? some_value(r, t) : "");
        }
        if (form == 6)
            return r.chance(50) ? "-Z" : "--zz";
        return cluster(r, t, 2);
    }
    if (what < 60)
        return "--";
    return what < 70 ? some_value(r, t) : r.pick(word_pool);
}

// The word at the cursor, up to the cursor: empty, a long option and '='
// or a cluster, each perhaps with the start of a value; never quoted.
std::string some_cursor(rng &r, const table &t)
{
    const int what = r.below(100);
    if (what < 45)
        return "";
    // The start of a file's name, escaped or in a quote left open.
    static const std::vector<std::string> starts = {"a", "s", "sp\\ a", "sp\\ ", "'sp a", "\"sp a", "other\\ dir/", "\"other dir/i", "o"};
    if (what < 55)
        return left_out("escapes") ? "a" : r.pick(starts);
    std::string p;
    if (what < 75) {
        const std::vector<std::string> names = t.names();
        p = "--" + (names.empty() || r.chance(10) ? std::string("zz") : r.chance(50) ? r.pick(names) : abbreviation(r, r.pick(names))) + "=";
    } else {
        p = cluster(r, t, 3);
    }
    const opt &o = r.pick(t.opts);
    if (!o.values.empty() && r.chance(40)) {
        const std::string &v = r.pick(o.values);
        p += r.chance(50) ? v : abbreviation(r, v);
    }
    return p;
}

int make(const std::string &shell, std::uint64_t seed, int count, const std::string &dir)
{
    std::vector<table> tables = make_tables(seed, count);
    rng r{{seed ^ 0x5eed}};
    std::ofstream names(dir + "/names"), rows(dir + "/rows"), posix_rows(dir + "/rows-posix");
    const int per = std::max(1, count / static_cast<int>(tables.size()));
    for (size_t k = 0; k < tables.size(); ++k) {
        const table &t = tables[k];
        const std::string prog = "p" + std::to_string(k);
        const std::string path = dir + "/scripts/" + prog;
        std::FILE *f = std::fopen(path.c_str(), "w");
        if (f == nullptr || optscan_completion_flags(f, shell.c_str(), prog.c_str(), t.optstring.c_str(),
                                                     t.longopts.data(), t.docs.data(),
                                                     t.flags) != 0) {
            std::cerr << "cross: no script " << path << '\n';
            return 1;
        }
        std::fclose(f);
        // The docs as a program keeps them: one for each option.
        const char *fault = optscan_doc_check(t.optstring.c_str(), t.longopts.data(), t.docs.data());
        if (fault != nullptr && std::all_of(t.opts.begin(), t.opts.end(), [](const opt &o) { return o.documented; })) {
            std::cerr << "cross: the docs of " << prog << " fail at " << fault << '\n';
            return 1;
        }
        names << prog << '\n';
        for (int i = 0; i < per; ++i) {
            std::string line = prog + " ";
            const int n = r.below(7);
            for (int j = 0; j < n; ++j)
                line += (r.chance(7) && !left_out("redirections") ? r.pick(redirections) : render(r, some_word(r, t))) + " ";
            line += some_cursor(r, t);
            if (shell != "bash" && !left_out("wrappers") && r.chance(5))
                line = "sudo " + line;
            (t.mode == posix ? posix_rows : rows) << line << '\n';
        }
    }
    return names && rows && posix_rows ? 0 : 1;
}

// What the shell made of one row.
struct result {
    std::string line;
    std::vector<std::string> words;
    std::vector<std::string> candidates;
};

// R line, W word..., C candidate..., E, one block per row.
std::vector<result> read_results(const std::string &path)
{
    std::vector<result> all;
    std::ifstream in(path);
    std::string s;
    while (std::getline(in, s)) {
        if (s.rfind("R ", 0) == 0)
            all.push_back({s.substr(2), {}, {}});
        else if (all.empty())
            continue;
        else if (s.rfind("W ", 0) == 0)
            all.back().words.push_back(s.substr(2));
        else if (s.rfind("C ", 0) == 0)
            all.back().candidates.push_back(s.substr(2));
    }
    return all;
}

// Who takes the text after the cursor: the option (a table entry, or
// else a letter), and where its argument starts in the last word; or -1
// and whether the word is an operand.
struct taker {
    int opt;
    int entry;
    size_t at;
    bool operand;
};

taker scan(const table &t, const std::vector<std::string> &words)
{
    std::vector<std::vector<char>> store;
    std::vector<char *> argv;
    store.push_back({'p', '\0'});
    for (const std::string &w : words)
        store.emplace_back(w.c_str(), w.c_str() + w.size() + 1);
    for (auto &s : store)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const char *last = store.back().data();
    const size_t len = words.back().size();
    if (t.mode == posix)
        platform::set_env("POSIXLY_CORRECT", "1");
    else
        platform::unset_env("POSIXLY_CORRECT");
    optscan_state st = OPTSCAN_STATE_INIT;
    st.opterr = 0;
    optscan_setflags(&st, t.flags);
    taker got{-1, -1, 0, false};
    for (;;) {
        int index = -1;
        const int c = optscan_getopt_long(&st, static_cast<int>(argv.size() - 1), argv.data(), t.optstring.c_str(),
                                          t.longopts.data(), &index);
        if (c == -1) {
            for (size_t i = static_cast<size_t>(std::max(st.optind, 1)); i + 1 < argv.size(); ++i)
                got.operand = got.operand || argv[i] == last;
            break;
        }
        if (st.optarg == nullptr || st.optarg < last || st.optarg > last + len)
            continue;
        if (index >= 0)
            got = {t.entry_opt[static_cast<size_t>(index)], index, static_cast<size_t>(st.optarg - last), false};
        else if (c == 1)
            got.operand = true;
        else if (t.by_letter(c) >= 0)
            got = {t.by_letter(c), -1, static_cast<size_t>(st.optarg - last), false};
    }
    platform::unset_env("POSIXLY_CORRECT");
    return got;
}

// The names a shell offers for the start of one: those of its directory
// that start so.
std::set<std::string> matching(const std::set<std::string> &names, const std::string &part)
{
    const size_t dir = part.rfind('/') == std::string::npos ? 0 : part.rfind('/') + 1;
    std::set<std::string> m;
    for (const std::string &f : names)
        if (f.rfind(part, 0) == 0 && f.find('/', dir) == std::string::npos)
            m.insert(f);
    return m;
}

std::string joined(const std::set<std::string> &s)
{
    std::string j;
    for (const std::string &w : s)
        j += "[" + w + "]";
    return j.empty() ? "nothing" : j;
}

std::string describe_table(const table &t)
{
    std::ostringstream s;
    s << "optstring \"" << t.optstring << "\"" << (t.mode == posix ? " with POSIXLY_CORRECT" : "")
      << (t.flags & OPTSCAN_EXACT_NAMES ? " with exact names" : "")
      << (t.flags & OPTSCAN_PASS_UNKNOWN ? " passing unknown options on" : "") << ", entries";
    for (size_t i = 0; i < t.entry_names.size(); ++i) {
        const opt &o = t.opts[static_cast<size_t>(t.entry_opt[i])];
        s << " {" << t.entry_names[i] << "," << o.has_arg << ",";
        if (o.val < 256)
            s << "'" << static_cast<char>(o.val) << "'";
        else
            s << o.val;
        s << "}";
    }
    s << ", docs";
    for (const optscan_doc &d : t.docs)
        if (d.option != nullptr)
            s << " {" << d.option << " " << (d.arg != nullptr ? d.arg : "-")
              << (d.values != nullptr ? std::string(" \"") + d.values + "\"" : "") << "}";
    return s.str();
}

int check(const std::string &shell, std::uint64_t seed, int count, const std::string &files_path,
          const std::string &got, const std::string &got_posix)
{
    std::vector<table> tables = make_tables(seed, count);
    std::set<std::string> files, dirs;
    {
        std::ifstream in(files_path);
        std::string s;
        while (std::getline(in, s)) {
            if (!s.empty() && s.back() == '/') { // a directory
                s.pop_back();
                dirs.insert(s);
            }
            files.insert(s);
        }
    }
    std::vector<result> results = read_results(got), more = read_results(got_posix);
    results.insert(results.end(), more.begin(), more.end());
    int checked = 0, failed = 0, skipped = 0, rejoined = 0;
    for (const result &row : results) {
        const std::string line = row.line.rfind("sudo ", 0) == 0 ? row.line.substr(5) : row.line;
        const size_t blank = line.find(' ');
        const size_t k = static_cast<size_t>(std::atoi(line.c_str() + 1));
        if (line[0] != 'p' || blank == std::string::npos || k >= tables.size() || row.words.empty() ||
            row.words.back().size() < 2 || row.words.back().compare(row.words.back().size() - 2, 2, "qq") != 0) {
            std::cout << shell << ": no words for the row \"" << row.line << "\"\n";
            ++failed;
            continue;
        }
        // fish's sudo completion hands its remaining words on joined by
        // blanks, unescaped: a word that is empty or holds a character its
        // tokenizer reads as quoting, expansion or a separator no longer
        // stands for itself; a redirection loses its operator, and its
        // target becomes a word; and a word before the cursor's that
        // looks like a group of sudo's options with e (edit) in it makes
        // sudo's completion offer files, not the command's.  The shell
        // then completes another line.
        const auto sudo_e = [](const std::string &w) {
            return w.size() > 1 && w[0] == '-' && w.find('e') != std::string::npos &&
                   std::all_of(w.begin() + 1, w.end(),
                               [](char c) { return (c >= 'A' && c <= 'z') || (c >= '0' && c <= '9'); });
        };
        if (shell == "fish" && line.size() != row.line.size() &&
            (row.line.find_first_of("<>") != std::string::npos ||
             std::any_of(row.words.begin(), row.words.end() - 1, sudo_e) ||
             std::any_of(row.words.begin(), row.words.end(), [](const std::string &w) {
                 return w.empty() || w.find_first_of(" \t\n'\"\\$*?~%{}()[];|&<>#^") != std::string::npos;
             }))) {
            ++rejoined;
            continue;
        }
        const table &t = tables[k];
        const std::string cursor = row.words.back().substr(0, row.words.back().size() - 2);
        const taker who = scan(t, row.words);
        // The candidates, and as names of files: a directory's with or
        // without its '/'.
        std::set<std::string> have, names;
        for (std::string c : row.candidates) {
            have.insert(c);
            if (c.size() > 1 && c.back() == '/')
                c.pop_back();
            names.insert(c);
        }
        std::vector<std::set<std::string>> allowed;
        bool of_files = false; // the candidates are names of files
        std::string why;
        if (who.opt < 0) {
            why = who.operand ? "an operand" : "no option takes it";
            of_files = who.operand;
            if (cursor.empty() || (who.operand && cursor[0] != '-')) {
                allowed.push_back(matching(files, cursor));
            } else if (who.operand) {
                // The files that start so, or (fish, for any command)
                // those that start so after a '='.
                const size_t eq = cursor.find('=');
                const std::string head = cursor.substr(0, eq + 1), tail = cursor.substr(eq + 1);
                std::set<std::string> some, some_case, after;
                for (const std::string &f : matching(files, "")) {
                    if (f.rfind(cursor, 0) == 0)
                        some.insert(f);
                    if (f.size() >= cursor.size() &&
                        std::equal(cursor.begin(), cursor.end(), f.begin(), [](char a, char b) {
                            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                        }))
                        some_case.insert(f); // fish, where none matches in case
                    if (f.rfind(tail, 0) == 0)
                        after.insert(head + f);
                }
                allowed.push_back(some);
                allowed.push_back(some_case);
                // Passed on whole for the unknown letters typed on, the
                // word of known ones is completed as it is.
                if (t.flags & OPTSCAN_PASS_UNKNOWN && cursor.size() > 1 && cursor[1] != '-')
                    allowed.push_back({cursor});
                if (eq != std::string::npos)
                    allowed.push_back(after);
            } else {
                allowed.push_back({});
                if (cursor[1] != '-')
                    allowed.push_back({cursor});
            }
        } else {
            const opt &o = who.entry >= 0 ? t.entry_doc[static_cast<size_t>(who.entry)] : t.opts[static_cast<size_t>(who.opt)];
            const std::string pre = cursor.substr(0, who.at), part = cursor.substr(who.at);
            why = "the argument of " + (o.documented ? o.doc_name : std::string("an undocumented option")) +
                  (o.documented ? " " + o.arg : "");
            std::set<std::string> want;
            if (!o.documented || o.arg == "N") {
            } else if (o.arg == "V") {
                if (std::none_of(o.values.begin(), o.values.end(),
                                 [&](const std::string &v) { return v.rfind(part, 0) == 0; })) {
                    ++skipped; // where no value starts so, the shell matches as it likes
                    continue;
                }
                for (const std::string &v : o.values)
                    if (v.rfind(part, 0) == 0 && (!pre.empty() || v[0] != '-'))
                        want.insert(pre + v);
            } else {
                const std::set<std::string> m = matching(o.arg == "DIR" ? dirs : files, part);
                if (m.empty() || (!part.empty() && !pre.empty())) {
                    ++skipped; // where no name starts so, the shell matches as it likes
                    continue;
                }
                for (const std::string &f : m)
                    want.insert(pre + f);
                of_files = true;
            }
            allowed.push_back(want);
            // A cluster that ends where the argument starts is first
            // completed as a whole word.
            if (cursor.size() > 1 && cursor[1] != '-' && part.empty())
                allowed.push_back({cursor});
        }
        ++checked;
        if (std::find(allowed.begin(), allowed.end(), of_files ? names : have) == allowed.end()) {
            ++failed;
            std::cout << shell << ": \"" << row.line << "\"\n    words:";
            for (const std::string &w : row.words)
                std::cout << " [" << w << "]";
            std::cout << "\n    " << why << ": wanted " << joined(allowed[0]) << "\n    got " << joined(have)
                      << "\n    table " << describe_table(t) << "\n";
        }
    }
    std::cout << shell << ": " << results.size() << " lines, " << checked << " checked, " << skipped
              << " where the shell's own matching decides, ";
    if (rejoined != 0)
        std::cout << rejoined << " after sudo that fish's sudo completion changes, ";
    std::cout << failed << " disagree\n";
    if (results.empty())
        return 1;
    const char *report = std::getenv("OPTSCAN_CROSS_REPORT");
    return failed == 0 || (report != nullptr && std::strcmp(report, "1") == 0) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "make" && argc == 6)
        return make(argv[2], std::strtoull(argv[3], nullptr, 10), std::atoi(argv[4]), argv[5]);
    if (what == "check" && argc == 8)
        return check(argv[2], std::strtoull(argv[3], nullptr, 10), std::atoi(argv[4]), argv[5], argv[6], argv[7]);
    std::cerr << "usage: cross make SHELL SEED COUNT DIR | cross check SHELL SEED COUNT FILES GOT GOT-POSIX\n";
    return 2;
}
