// SPDX-License-Identifier: MIT
// $Id$
// The shell completion scripts, from the option string and the table.
//
// A script is one function for the program: the options as data (a word
// per letter and per name, its kind of argument and what completes it),
// then a walk over the words before the cursor that reads them as the
// scan will, look-ahead included, to decide what the word at the cursor
// is: an option, the argument of one, or an operand.  The data is quoted
// for the shell word by word, in ASCII alone, so that no text of the
// program's runs, whatever the locale.
#include "help.h"

// C headers only: the library builds where the C runtime is all there is.
#include <string.h> // strcmp, strlen, strcspn, memchr

namespace optscan::detail {
namespace {

enum shell { bash, zsh, fish };

void number(writer &w, size_t n)
{
    char digits[24];
    char *p = digits + sizeof digits;
    *--p = '\0';
    do
        *--p = static_cast<char>('0' + n % 10);
    while ((n /= 10) != 0);
    w.put(p);
}

// A program name makes a command word and, mangled, a function name:
// letters, digits and . _ + - and any byte from 0x80 on, and not a leading
// '-', which the shells' builtins would read as an option; nor "." or
// "..", which name a builtin and a directory, never a program.
bool usable(const char *prog)
{
    if (prog == nullptr || prog[0] == '\0' || prog[0] == '-' || strcmp(prog, ".") == 0 || strcmp(prog, "..") == 0)
        return false;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(prog); *p != '\0'; ++p)
        if (!(*p >= 0x80 || (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
              memchr("._+-", *p, 4) != nullptr))
            return false;
    return true;
}

// The function's name: _optscan_ and the program's name with each byte
// but a letter or digit written as _ and two hex digits, '_' as "__", so
// that two programs never share one.
void function_name(writer &w, const char *prog)
{
    static const char hex[] = "0123456789abcdef";
    w.put("_optscan_");
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(prog); *p != '\0'; ++p) {
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) {
            w.put(static_cast<char>(*p));
        } else if (*p == '_') {
            w.put("__");
        } else {
            w.put('_');
            w.put(hex[*p >> 4]);
            w.put(hex[*p & 15]);
        }
    }
}

// The length of the UTF-8 character that starts at s[i], or 0 where none
// does (a stray continuation byte, an overlong form, a surrogate).
size_t sequence(const unsigned char *s, size_t len, size_t i)
{
    const unsigned c = s[i];
    size_t n;
    unsigned lo = 0x80, hi = 0xbf; // the second byte's range
    if (c < 0x80)
        return 1;
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        lo = c == 0xe0 ? 0xa0 : lo;
        hi = c == 0xed ? 0x9f : hi;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        lo = c == 0xf0 ? 0x90 : lo;
        hi = c == 0xf4 ? 0x8f : hi;
    } else {
        return 0;
    }
    if (len - i < n || s[i + 1] < lo || s[i + 1] > hi)
        return 0;
    for (size_t k = 2; k < n; ++k)
        if (s[i + k] < 0x80 || s[i + k] > 0xbf)
            return 0;
    return n;
}

// A byte that stands for itself unquoted in every shell and every locale.
bool plain(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           memchr("-_./+,=:@", c, 9) != nullptr;
}

// One word, taken literally by the shell, head (a few letters that need
// no quoting) and then s.  The script is ASCII alone, so that no locale
// can join a byte of a text with the quote or the backslash after it:
// bash and zsh get single quotes, or $'...' with \xHH for each byte
// outside printable ASCII; fish gets each byte but a plain one as \xHH,
// or \XHH (a raw byte) from 0x80 on.  Flattened, every control character
// (C1 ones too, in UTF-8 or alone) is a blank, for a description that
// must stay on one line.
void quoted(writer &w, shell sh, const char *head, const char *s, size_t len, bool flat)
{
    static const char hex[] = "0123456789abcdef";
    const unsigned char *u = reinterpret_cast<const unsigned char *>(s);
    bool ascii = true;
    for (size_t i = 0; i < len && ascii; ++i)
        ascii = u[i] >= 0x20 && u[i] < 0x7f;
    if (sh != fish)
        w.put(ascii ? "'" : "$'");
    else if (len == 0 && *head == '\0')
        w.put("''");
    w.put(head);
    for (size_t i = 0; i < len;) {
        size_t n = sequence(u, len, i);
        const unsigned c = u[i];
        if (flat && (c < 0x20 || c == 0x7f || (n == 2 && c == 0xc2 && u[i + 1] < 0xa0) || (n == 0 && c < 0xa0))) {
            w.put(sh == fish ? "\\x20" : " ");
            i += n == 0 ? 1 : n;
            continue;
        }
        for (n = n == 0 ? 1 : n; n > 0; --n, ++i) {
            const unsigned char b = u[i];
            if (sh != fish && ascii) {
                if (b == '\'')
                    w.put("'\\''");
                else
                    w.put(static_cast<char>(b));
            } else if (sh == fish ? plain(b) : (b >= 0x20 && b < 0x7f && b != '\'' && b != '\\')) {
                w.put(static_cast<char>(b));
            } else if (sh != fish && (b == '\'' || b == '\\')) {
                w.put('\\');
                w.put(static_cast<char>(b));
            } else {
                w.put(sh == fish && b >= 0x80 ? "\\X" : "\\x");
                w.put(hex[b >> 4]);
                w.put(hex[b & 15]);
            }
        }
    }
    if (sh != fish)
        w.put('\'');
}

void quoted(writer &w, shell sh, const char *head, const char *s) { quoted(w, sh, head, s, strlen(s), false); }

// The program's name in a comment, ASCII alone.
void comment_name(writer &w, const char *prog)
{
    static const char hex[] = "0123456789abcdef";
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(prog); *p != '\0'; ++p) {
        if (*p < 0x80) {
            w.put(static_cast<char>(*p));
        } else {
            w.put("\\x");
            w.put(hex[*p >> 4]);
            w.put(hex[*p & 15]);
        }
    }
}

// The words of a doc's values, split at blanks.
template <class F> void each_value(const char *values, F f)
{
    for (const char *p = values; p != nullptr && *p != '\0';) {
        while (*p == ' ' || *p == '\t' || *p == '\n')
            ++p;
        const size_t len = strcspn(p, " \t\n");
        if (len > 0)
            f(p, len);
        p += len;
    }
}

size_t count_values(const char *values)
{
    size_t n = 0;
    each_value(values, [&](const char *, size_t) { ++n; });
    return n;
}

// One word of an option as the scan reads it: "-o", or "--output".
struct word {
    int letter;             // the letter, or 0 for a name
    const char *name;       // the name, for a letter null
    int kind;               // 0 no argument, 1 required, 2 optional
    const optscan_doc *doc; // the doc that names its option, or null
    size_t entry;           // a name's place in the table
};

// Any has_arg but a required or an optional argument is none, as the scan
// reads it.
int kind(int has_arg) { return has_arg == required_argument ? 1 : has_arg == optional_argument ? 2 : 0; }

// Every word, each option's of the walk giving its letter's and then its
// name's; a name's entry is its place in the table, by which a script
// picks among names as the scan does, trying them in the table's order.
template <class F> void each_word(const char *optstring, const option *table, const optscan_doc *docs, F f)
{
    // A letter's entry is the first whose flag is null and whose val is
    // the letter; the walk gives the other entries in the table's order.
    constexpr size_t none = static_cast<size_t>(-1);
    bool letter[256] = {};
    const char *p = optstring != nullptr ? optstring : "";
    p += *p == '-' || *p == '+';
    p += *p == ':';
    for (; *p != '\0'; ++p)
        letter[static_cast<unsigned char>(*p)] = *p != ':';
    size_t first[256];
    for (size_t &i : first)
        i = none;
    size_t entries = 0;
    for (; table != nullptr && table[entries].name != nullptr; ++entries) {
        const option &e = table[entries];
        if (e.flag == nullptr && e.val > 0 && e.val <= 255 && letter[e.val] && first[e.val] == none)
            first[e.val] = entries;
    }
    auto letters_entry = [&](size_t i) {
        const option &e = table[i];
        return e.flag == nullptr && e.val > 0 && e.val <= 255 && first[e.val] == i;
    };
    size_t at = 0; // the next entry of no letter is at or after at
    each_option(optstring, table, docs, [&](const documented &d) {
        const described &o = d.o;
        if (o.letter != 0)
            f(word{o.letter, nullptr, kind(o.letter_arg), d.first, 0});
        if (o.name != nullptr) {
            if (o.letter == 0)
                while (at < entries && letters_entry(at))
                    ++at;
            f(word{0, o.name, kind(o.has_arg), d.first, o.letter != 0 ? first[o.letter] : at++});
        }
        return true;
    });
}

// Which option a name is to the scan, as a word: the kind of its
// argument, its val and its flag (0 for none, else one more than the
// first entry with that flag), so that names with one key are one option
// and an abbreviation of them all is no ambiguity.  A letter's key is 0.
void key(writer &w, const option *table, const word &x)
{
    if (x.letter != 0) {
        w.put('0');
        return;
    }
    const option &e = table[x.entry];
    number(w, static_cast<size_t>(x.kind));
    w.put('_');
    if (e.val < 0)
        w.put('-');
    number(w, e.val < 0 ? 0u - static_cast<unsigned>(e.val) : static_cast<unsigned>(e.val));
    w.put('_');
    size_t flag = 0;
    if (e.flag != nullptr)
        while (table[flag++].flag != e.flag) {
        }
    number(w, flag);
}

// What completes an argument: 'v' its values, 'f' files, 'd' directories,
// 'n' nothing of its own.
char action(const word &x)
{
    if (x.kind == 0 || x.doc == nullptr)
        return 'n';
    if (count_values(x.doc->values) > 0)
        return 'v';
    const char *arg = x.doc->arg;
    if (arg != nullptr && (strcmp(arg, "FILE") == 0 || strcmp(arg, "PATH") == 0))
        return 'f';
    if (arg != nullptr && strcmp(arg, "DIR") == 0)
        return 'd';
    return 'n';
}

// The data, as lists of the shell, one entry per word: w the word, k its
// kind, a its action, f and n where its values start in V and how many
// they are, t its doc's text, g its key and o its entry (in fish g holds
// the key, the entry, the word's place in w and the word, between blanks,
// for one search over the words).  In bash and zsh they are the
// function's local arrays (bash counts from 0, zsh from 1), in fish local
// lists.
struct script {
    writer &w;
    shell sh;
    const char *optstring;
    const option *table;
    const optscan_doc *docs;
    int flags;

    void open(const char *list)
    {
        w.put(sh == fish ? "    set -l " : "    local -a ");
        w.put(list);
        if (sh == zsh) {
            w.put("; ");
            w.put(list);
        }
        if (sh != fish)
            w.put("=(");
    }
    void close() { w.put(sh == fish ? "\n" : " )\n"); }

    template <class F> void list(const char *name, F field)
    {
        open(name);
        each_word(optstring, table, docs, [&](const word &x) {
            w.put(' ');
            field(x);
        });
        close();
    }

    void name(const word &x, const char *head)
    {
        if (x.letter != 0) {
            const char text[] = {'-', static_cast<char>(x.letter)};
            quoted(w, sh, head, text, 2, false);
        } else {
            const size_t n = strlen(head);
            char with[8] = {0};
            memcpy(with, head, n);
            memcpy(with + n, "--", 3);
            quoted(w, sh, with, x.name);
        }
    }

    void data()
    {
        list("w", [&](const word &x) { name(x, ""); });
        list("k", [&](const word &x) { w.put(static_cast<char>('0' + x.kind)); });
        list("a", [&](const word &x) { w.put(action(x)); });
        size_t first = sh == bash ? 0 : 1;
        list("f", [&](const word &x) {
            number(w, first);
            if (action(x) == 'v')
                first += count_values(x.doc->values);
        });
        list("n", [&](const word &x) { number(w, action(x) == 'v' ? count_values(x.doc->values) : 0); });
        if (sh != fish) {
            list("g", [&](const word &x) { key(w, table, x); });
            list("o", [&](const word &x) { number(w, x.entry); });
        } else {
            size_t at = 0;
            list("g", [&](const word &x) {
                key(w, table, x);
                w.put("\\x20");
                number(w, x.entry);
                w.put("\\x20");
                number(w, ++at);
                name(x, "\\x20");
            });
        }
        open("V");
        each_word(optstring, table, docs, [&](const word &x) {
            if (action(x) == 'v')
                each_value(x.doc->values, [&](const char *p, size_t len) {
                    w.put(' ');
                    quoted(w, sh, "", p, len, false);
                });
        });
        close();
        if (sh != bash)
            list("t", [&](const word &x) {
                const char *text = x.doc != nullptr && x.doc->text != nullptr ? x.doc->text : "";
                quoted(w, sh, "", text, strlen(text), true);
            });
        // The ordering: '-' in order, '+' stop, the others permute, or stop
        // where POSIXLY_CORRECT is set; e: names only written whole; pu: an
        // unknown option is passed on, an operand.
        const char mark = optstring != nullptr ? optstring[0] : '\0';
        w.put(sh == fish ? "    set -l m " : "    local m=");
        w.put(mark == '-' ? "inorder\n" : mark == '+' ? "stop\n" : "permute\n");
        w.put(sh == fish ? "    set -l e " : "    local e=");
        w.put((flags & OPTSCAN_EXACT_NAMES) != 0 ? "1\n" : "0\n");
        w.put(sh == fish ? "    set -l pu " : "    local pu=");
        w.put((flags & OPTSCAN_PASS_UNKNOWN) != 0 ? "1\n" : "0\n");
    }
};

// The walk, in each shell's terms; its words are ws, the last the one at
// the cursor, and for each it finds j, the option the word names: a long
// name up to '=', whole or, unless e, abbreviated, the first in the
// table's order (ambiguous, below the first index, where the names it
// abbreviates differ in their keys); in a cluster the first letter that
// takes an argument, at p, or the last letter when none does; none for a
// letter it does not know.  The words before the cursor leave pend, the
// options whose required argument the look-ahead has still to find, in
// their order, and in stop mode ended once an operand ends the scan.  The
// word at the cursor is then an option, the argument of pend's first (a
// word that does not begin with '-'), an argument attached to its option,
// or an operand.  A value that begins with '-' is offered attached alone:
// separated, the scan would read it as an option.  With pu a word that
// names an unknown option (not an ambiguous name) is an operand, which the
// scan passes on.
const char bash_walk[] = R"sh(
    # The line up to the cursor in words, as the shell reads them: quotes
    # and backslashes removed, and neither a redirection nor its target (r:
    # the word is one), which the command never sees.  The shell replaces
    # what follows the last word break (at b in the word) or the open
    # quote (at u).
    local line=${COMP_LINE:0:COMP_POINT} x= y z c q= s=-1 b=0 u=0 r=0 t=0 i j p cur last
    local stop=0 dd=0 ended=0 what=operand pre= files=0
    local -a ws=() pend=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ -n $q ]]; then
            if [[ $c == "$q" ]]; then
                q=
            elif [[ $q == '"' && $c == '\' && ${line:i+1:1} == [\"\\\$\`] ]]; then
                x+=${line:i+1:1}
                ((++i))
            else
                x+=$c
            fi
        elif [[ $c == [[:blank:]] ]]; then
            if ((s >= 0)); then
                ((r)) || ws+=("$x")
                r=0
            fi
            x= s=-1 b=0
        elif [[ $c == [\<\>] || ($c == '&' && ${line:i+1:1} == '>') ]]; then
            # Digits before a redirection are its descriptor; another word
            # ends there.
            y=
            ((s < 0)) || y=${line:s:i-s}
            [[ -n ${y//[0-9]/} && $r == 0 ]] && ws+=("$x")
            while [[ ${line:i+1:1} == [\<\>\&\|] ]]; do
                ((++i))
            done
            x= s=-1 b=0 r=1
        else
            ((s >= 0)) || s=$i
            case $c in
            [\"\']) q=$c u=${#x} ;;
            \\)
                x+=${line:i+1:1}
                ((++i))
                ;;
            *)
                x+=$c
                [[ $COMP_WORDBREAKS == *"$c"* ]] && b=${#x}
                ;;
            esac
        fi
    done
    cur=$x last=${#ws[@]} t=$r
    [[ -n $q ]] && b=$u
    ws+=("$cur")
    [[ $m == stop || ($m == permute && -n ${POSIXLY_CORRECT+set}) ]] && stop=1
    for ((i = 1; i <= last; i++)); do
        x=${ws[i]} j=-1 p=0 y=
        if ((!dd)) && [[ $x == --?* ]]; then
            y=${x%%=*}
        elif ((!dd)) && [[ $x == -?* ]]; then
            p=1 y=-${x:1:1}
        fi
        while [[ $y == -?* ]]; do
            j=-1 z=-1
            for ((c = 0; c < ${#w[@]}; c++)); do
                if [[ ${w[c]} == "$y" ]]; then
                    ((z < 0 || o[c] < o[z])) && z=$c
                elif ((!e && j != -2)) && [[ $y == --?* && ${w[c]} == "$y"* ]]; then
                    if ((j == -1)); then
                        j=$c
                    elif [[ ${g[c]} != "${g[j]}" ]]; then
                        j=-2
                    elif ((o[c] < o[j])); then
                        j=$c
                    fi
                fi
            done
            ((z >= 0)) && j=$z
            [[ $y == --* ]] || ((j < 0 || k[j] != 0 || ++p >= ${#x})) && break
            y=-${x:p:1}
        done
        ((i == last)) && break
        if ((!dd)) && [[ $x == -- ]]; then
            dd=1
        elif ((!dd)) && [[ $x == -?* ]] && ((!pu || j != -1)); then
            # A long name's argument is attached after '=', a letter's
            # when the letter does not end the word.
            [[ $x == --* ]] && { [[ $x == *=* ]] && p=0 || p=$((${#x} - 1)); }
            ((j >= 0 && k[j] == 1 && p == ${#x} - 1)) && pend+=("$j")
        elif [[ $x == -* ]]; then
            ended=$stop
        elif ((${#pend[@]})); then
            pend=("${pend[@]:1}")
        else
            ended=$stop
        fi
        ((ended)) && break
    done

    COMPREPLY=()
    if ((t)); then
        what=target
    elif ((ended)); then
        :
    elif ((${#pend[@]})) && [[ $cur != -* ]]; then
        what=arg j=${pend[0]}
    elif ((!dd)) && [[ $cur == --*=* ]]; then
        what=none
        ((j >= 0 && k[j] != 0)) && what=arg pre=${cur%%=*}=
    elif ((!dd)) && [[ $cur == -[!-]* ]]; then
        what=none
        if ((j >= 0 && k[j] != 0 && p < ${#cur} - 1)); then
            what=arg pre=${cur:0:p+1}
        elif ((j >= 0)); then
            what=self
        fi
    elif ((!dd)) && [[ $cur == -* ]]; then
        what=options
    fi
    case $what in
    options)
        for ((c = 0; c < ${#w[@]}; c++)); do
            x=${w[c]}
            [[ $x == --* && ${k[c]} == 1 ]] && x+==
            [[ $x == "$cur"* ]] && COMPREPLY+=("$x")
        done
        ;;
    self)
        COMPREPLY=("$cur")
        ;;
    arg | operand | target)
        x=${cur:${#pre}} y=f
        [[ $what == arg ]] && y=${a[j]}
        case $y in
        v)
            for ((c = f[j]; c < f[j] + n[j]; c++)); do
                [[ ${V[c]} == "$x"* && (-n $pre || ${V[c]} != -*) ]] && COMPREPLY+=("$pre${V[c]}")
            done
            ;;
        f) mapfile -t COMPREPLY < <(compgen -f -- "$x") ;;
        d) mapfile -t COMPREPLY < <(compgen -d -- "$x") ;;
        esac
        [[ -n $pre && $y != v && ${#COMPREPLY[@]} != 0 ]] && COMPREPLY=("${COMPREPLY[@]/#/"$pre"}")
        [[ $y == [fd] ]] && files=1
        ;;
    esac
    # The shell quotes a file's name as it inserts it, and adds a slash to
    # a directory's; any other word is quoted here, and gets none.
    for c in "${!COMPREPLY[@]}"; do
        x=${COMPREPLY[c]:b}
        if ((files)); then
            :
        elif [[ $q == \' ]]; then
            x=${x//\'/"'\\''"}
        elif [[ $q == \" ]]; then
            x=${x//\\/"\\\\"} x=${x//\"/"\\\""} x=${x//\$/"\\\$"} x=${x//\`/"\\\`"}
        else
            printf -v x %q "$x"
        fi
        COMPREPLY[c]=$x
    done
    ((files)) && compopt -o filenames 2>/dev/null
    [[ ${#COMPREPLY[@]} == 1 && $COMPREPLY == *= ]] && compopt -o nospace 2>/dev/null
    return 0
}
)sh";

const char zsh_walk[] = R"sh(
    local -a ws pend plain eq hits
    local cur=$PREFIX x y z c i j p last stop=0 dd=0 ended=0 what=operand pre=
    ws=("${(@Q)words[1,CURRENT-1]}")
    last=$#ws
    ws+=("$cur")
    [[ $m == stop || ($m == permute && -n ${POSIXLY_CORRECT+set}) ]] && stop=1
    for ((i = 2; i <= $#ws; i++)); do
        x=$ws[i] j=0 p=0 y=
        if ((!dd)) && [[ $x == --?* ]]; then
            y=${x%%=*}
        elif ((!dd)) && [[ $x == -?* ]]; then
            p=2 y=-$x[2]
        fi
        while [[ $y == -?* ]]; do
            j=0 z=0
            for ((c = 1; c <= $#w; c++)); do
                if [[ $w[c] == "$y" ]]; then
                    ((z == 0 || o[c] < o[z])) && z=$c
                elif ((!e && j != -1)) && [[ $y == --?* && $w[c] == "$y"* ]]; then
                    if ((j == 0)); then
                        j=$c
                    elif [[ $g[c] != "$g[j]" ]]; then
                        j=-1
                    elif ((o[c] < o[j])); then
                        j=$c
                    fi
                fi
            done
            ((z > 0)) && j=$z
            [[ $y == --* ]] || ((j <= 0 || k[j] != 0 || ++p > $#x)) && break
            y=-$x[p]
        done
        ((i > last)) && break
        if ((!dd)) && [[ $x == -- ]]; then
            dd=1
        elif ((!dd)) && [[ $x == -?* ]] && ((!pu || j != 0)); then
            [[ $x == --* ]] && { [[ $x == *=* ]] && p=0 || p=$#x; }
            ((j > 0 && k[j] == 1 && p == $#x)) && pend+=($j)
        elif [[ $x == -* ]]; then
            ended=$stop
        elif (($#pend)); then
            shift pend
        else
            ended=$stop
        fi
        ((ended)) && break
    done

    if ((ended)); then
        :
    elif (($#pend)) && [[ $cur != -* ]]; then
        what=arg j=$pend[1]
    elif ((!dd)) && [[ $cur == --*=* ]]; then
        what=none
        ((j > 0 && k[j] != 0)) && what=arg pre=${cur%%=*}=
    elif ((!dd)) && [[ $cur == -[^-]* ]]; then
        what=none
        if ((j > 0 && k[j] != 0 && p < $#cur)); then
            what=arg pre=$cur[1,p]
        elif ((j > 0)); then
            what=self
        fi
    elif ((!dd)) && [[ $cur == -* ]]; then
        what=options
    fi
    case $what in
    (options)
        for ((c = 1; c <= $#w; c++)); do
            if [[ $w[c] == --* && $k[c] == 1 ]]; then
                eq+=("${${w[c]//\\/\\\\}//:/\\:}=:${t[c]//\\/\\\\}")
            else
                plain+=("${${w[c]//\\/\\\\}//:/\\:}:${t[c]//\\/\\\\}")
            fi
        done
        _describe -t options option plain -- eq -S ''
        ;;
    (self)
        compadd -- "$cur"
        ;;
    (arg | operand)
        IPREFIX+=$pre
        PREFIX=$PREFIX[$#pre+1,-1]
        y=f
        [[ $what == arg ]] && y=$a[j]
        case $y in
        (v)
            hits=("${(@)V[$f[j],$f[j]+$n[j]-1]}")
            [[ -z $pre ]] && hits=("${(@)hits:#-*}")
            compadd -- "${(@)hits}"
            ;;
        (f) _files ;;
        (d) _files -/ ;;
        (*) return 1 ;;
        esac
        ;;
    (*)
        return 1
        ;;
    esac
}
)sh";

const char fish_walk[] = R"sh(
    set -l ws (commandline -opc)
    set -l raw (commandline -ct)
    set raw "$raw"
    set -l cur (string unescape -- "$raw" 2>/dev/null)
    or set cur "$raw"
    set cur "$cur"
    # The shell's words hold a redirection's target, which the command
    # never sees: read from the line, r holds 1 for each word that is one,
    # and rt whether the word at the cursor is.
    set -l r
    set -l rt 0
    set -l q ''
    set -l esc 0
    set -l op 0
    set -l tok ''
    for c in (string split '' -- (string join ' ' -- (commandline -cp)))
        if test $op = 1
            contains -- $c '>' '<' '&' '?' '|'; and continue
            set op 0
        end
        if test $esc = 1
            set esc 0
        else if test -n "$q"
            if test "x$c" = "x$q"
                set q ''
            else if test "x$c" = x\\
                set esc 1
            end
        else if contains -- $c ' ' \t
            if test -n "$tok"
                set -a r $rt
                set rt 0
                set tok ''
            end
            continue
        else if contains -- $c '<' '>'
            # Digits before a redirection are its descriptor; another word
            # ends there.
            if test -n "$tok"; and not string match -qr -- '^[0-9]*$|^&$' "$tok"
                set -a r $rt
            end
            set tok ''
            set rt 1
            set op 1
            continue
        else if test "x$c" = x\\
            set esc 1
        else if contains -- $c \' \"
            set q $c
        end
        set tok "$tok$c"
    end
    if test (count $r) = (count $ws)
        set -l kept
        for i in (seq (count $ws))
            test $r[$i] = 1; or set -a kept $ws[$i]
        end
        set ws $kept
    end
    # A wrapper that hands the rest of its line on (sudo, env) may leave its
    # own words before the program's: the program's words start at the
    # first whose last path component is the program's name, or at the
    # first word where none is.
    for i in (seq (count $ws))
        if test "x"(string replace -r -- '.*/' '' "$ws[$i]") = "x$me"
            set ws $ws[$i..-1]
            break
        end
    end
    set -l last (count $ws)
    set -a ws "$cur"
    set -l stop 0
    set -l dd 0
    set -l ended 0
    set -l what operand
    set -l pre ''
    set -l pend
    set -l j 0
    set -l p 0
    if test $m = stop; or begin; test $m = permute; and set -q POSIXLY_CORRECT; end
        set stop 1
    end
    for i in (seq 2 (count $ws))
        set -l x "$ws[$i]"
        set -l y ''
        set j 0
        set p 0
        if test $dd = 0; and string match -q -- '--?*' "$x"
            set y (string split -m 1 = -- "$x")[1]
        else if test $dd = 0; and string match -q -- '-?*' "$x"
            set p 2
            set y -(string sub -s 2 -l 1 -- "$x")
        end
        while string match -q -- '-?*' "$y"
            set j 0
            set -l name (string escape --style=regex -- "$y")
            set -l hits (string match -r -- '^\S+ \S+ \S+ '$name'$' $g)
            if not set -q hits[1]; and test $e = 0; and string match -q -- '--?*' "$y"
                set hits (string match -r -- '^\S+ \S+ \S+ '$name'.*' $g)
                if set -q hits[1]; and string match -qv -- (string split ' ' -- $hits[1])[1]' *' $hits
                    set hits
                    set j -1
                end
            end
            set -l least ''
            for h in $hits
                set -l fields (string split -m 3 ' ' -- $h)
                if test -z "$least"; or test $fields[2] -lt $least
                    set least $fields[2]
                    set j $fields[3]
                end
            end
            if string match -q -- '--*' "$y"; or test $j -le 0; or test $k[$j] != 0
                break
            end
            set p (math $p + 1)
            test $p -gt (string length -- "$x"); and break
            set y -(string sub -s $p -l 1 -- "$x")
        end
        test $i -gt $last; and break
        if test $dd = 0; and string match -q -- '--' "$x"
            set dd 1
        else if test $dd = 0; and string match -q -- '-?*' "$x"; and begin; test $pu = 0; or test $j != 0; end
            if test $j -gt 0; and test $k[$j] = 1
                if string match -q -- '--*' "$x"
                    string match -q -- '*=*' "$x"; or set -a pend $j
                else if test $p = (string length -- "$x")
                    set -a pend $j
                end
            end
        else if string match -q -- '-*' "$x"
            set ended $stop
        else if set -q pend[1]
            set -e pend[1]
        else
            set ended $stop
        end
        test $ended = 1; and break
    end

    if test $rt = 1
        set what target
    else if test $ended = 1
        set what operand
    else if set -q pend[1]; and not string match -q -- '-*' "$cur"
        set what arg
        set j $pend[1]
    else if test $dd = 0; and string match -q -- '--*=*' "$cur"
        set what none
        if test $j -gt 0; and test $k[$j] != 0
            set what arg
            set pre (string split -m 1 = -- "$cur")[1]=
        end
    else if test $dd = 0; and string match -q -- '-?*' "$cur"; and not string match -q -- '--*' "$cur"
        set what none
        if test $j -gt 0; and test $k[$j] != 0; and test $p -lt (string length -- "$cur")
            set what arg
            set pre (string sub -l $p -- "$cur")
        else if test $j -gt 0
            set what self
        end
    else if test $dd = 0; and string match -q -- '-*' "$cur"
        set what options
    end
    switch $what
        case options
            for c in (seq (count $w))
                set -l x "$w[$c]"
                string match -q -- '--*' "$x"; and test $k[$c] = 1; and set x "$x="
                printf '%s\t%s\n' "$x" "$t[$c]"
            end
        case self
            printf '%s\n' "$cur"
        case arg operand target
            set -l y f
            test $what = arg; and set y $a[$j]
            switch $y
                case v
                    for c in (seq $f[$j] (math $f[$j] + $n[$j] - 1))
                        test -z "$pre"; and string match -q -- '-*' "$V[$c]"; and continue
                        printf '%s%s\n' "$pre" "$V[$c]"
                    end
                case f d
                    # The shell's own completion of files, as for a command
                    # it knows nothing of, of the word as typed, quotes and
                    # escapes included; directories end with '/'.
                    set -l x "$raw"
                    if test -n "$pre"
                        set x (string escape -- (string sub -s (math (string length -- "$pre") + 1) -- "$cur"))
                        string match -qr -- '^'(string escape --style=regex -- "$pre") "$raw"
                        and set x (string sub -s (math (string length -- "$pre") + 1) -- "$raw")
                    end
                    set -l files (complete -C"__optscan_no_command $x")
                    test $y = d; and set files (string match -r -- '.*/$' $files)
                    for c in $files
                        printf '%s%s\n' "$pre" "$c"
                    end
            end
    end
end
)sh";

} // namespace
} // namespace optscan::detail

extern "C" int optscan_completion_flags(FILE *out, const char *shell_name, const char *prog, const char *optstring,
                                        const option *table, const optscan_doc *docs, int flags) noexcept
{
    using namespace optscan::detail;
    if (out == nullptr || shell_name == nullptr || !usable(prog) ||
        (flags & ~(OPTSCAN_EXACT_NAMES | OPTSCAN_PASS_UNKNOWN)) != 0)
        return -1;
    shell sh;
    if (strcmp(shell_name, "bash") == 0)
        sh = bash;
    else if (strcmp(shell_name, "zsh") == 0)
        sh = zsh;
    else if (strcmp(shell_name, "fish") == 0)
        sh = fish;
    else
        return -1;
    writer w(out);
    if (sh == zsh) {
        w.put("#compdef ");
        w.put(prog);
        w.put('\n');
    }
    w.put("# ");
    w.put(shell_name);
    w.put(" completion for ");
    comment_name(w, prog);
    w.put(", written from its options by optscan\n# for ");
    w.put(sh == bash ? "bash 4" : sh == zsh ? "zsh 5" : "fish 3.1");
    w.put(" or later\n\n");
    if (sh == fish) {
        w.put("function ");
        function_name(w, prog);
        w.put('\n');
    } else {
        function_name(w, prog);
        w.put("() {\n");
    }
    script{w, sh, optstring, table, docs, flags}.data();
    // fish: the program's name, to find its word after a wrapper's.
    if (sh == fish) {
        w.put("    set -l me ");
        quoted(w, sh, "", prog);
        w.put('\n');
    }
    w.put(sh == bash ? bash_walk : sh == zsh ? zsh_walk : fish_walk);
    w.put('\n');
    if (sh == bash) {
        w.put("complete -F ");
        function_name(w, prog);
        w.put(' ');
        quoted(w, sh, "", prog);
        w.put('\n');
    } else if (sh == zsh) {
        // Loaded from the file _PROG on fpath, the file is the function that
        // the completion calls; sourced, it registers one.
        w.put("if (( $+compstate )); then\n    ");
        function_name(w, prog);
        w.put(" \"$@\"\nelse\n    compdef ");
        function_name(w, prog);
        w.put(' ');
        quoted(w, sh, "", prog);
        w.put("\nfi\n");
    } else {
        w.put("complete -c ");
        quoted(w, sh, "", prog);
        w.put(" -e\ncomplete -c ");
        quoted(w, sh, "", prog);
        w.put(" -f -a '(");
        function_name(w, prog);
        w.put(")'\n");
    }
    return w.end() ? 0 : -1;
}

extern "C" int optscan_completion(FILE *out, const char *shell_name, const char *prog, const char *optstring,
                                  const option *table, const optscan_doc *docs) noexcept
{
    return optscan_completion_flags(out, shell_name, prog, optstring, table, docs, 0);
}
