// SPDX-License-Identifier: MIT
// $Id$
// The shell completion scripts, from the option string and the table.
//
// A script is one function for the program: the options as data (a word
// per letter and per name, its kind of argument and what completes it),
// then a walk over the words before the cursor that reads them as the
// scan will, look-ahead included, to decide what the word at the cursor
// is: an option, the argument of one, or an operand.  The data is quoted
// for the shell word by word, so that no text of the program's runs.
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

// One word in single quotes, taken literally by the shell, head (a few
// letters that need no quoting) and then s: in bash and zsh
// a quote is closed, escaped and opened again; in fish a quote and a
// backslash are escaped inside.  Flattened, every control character is a
// blank, for a description that must stay on one line.
void quoted(writer &w, shell sh, const char *head, const char *s, size_t len, bool flat)
{
    w.put('\'');
    w.put(head);
    for (size_t i = 0; i < len; ++i) {
        const char c = s[i];
        if (c == '\'')
            w.put(sh == fish ? "\\'" : "'\\''");
        else if (c == '\\' && sh == fish)
            w.put("\\\\");
        else if (flat && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f))
            w.put(' ');
        else
            w.put(c);
    }
    w.put('\'');
}

void quoted(writer &w, shell sh, const char *head, const char *s) { quoted(w, sh, head, s, strlen(s), false); }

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
};

int kind(int has_arg) { return has_arg == required_argument ? 1 : has_arg == optional_argument ? 2 : 0; }

// The doc of an option, the first that names it.
const optscan_doc *doc_of(const char *optstring, const option *table, const optscan_doc *docs, const described &o)
{
    for (const optscan_doc *d = docs; d != nullptr && d->option != nullptr; ++d) {
        described x;
        if (describe(optstring, table, d->option, x) && x.letter == o.letter && x.name == o.name)
            return d;
    }
    return nullptr;
}

// Every word, letters first in the option string's order, each once.
template <class F> void each_word(const char *optstring, const option *table, const optscan_doc *docs, F f)
{
    walk at{};
    described o;
    while (next(optstring, table, at, o)) {
        const optscan_doc *d = doc_of(optstring, table, docs, o);
        if (o.letter != 0)
            f(word{o.letter, nullptr, kind(o.letter_arg), d});
        if (o.name != nullptr)
            f(word{0, o.name, kind(o.has_arg), d});
    }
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
// they are, t its doc's text.  In bash and zsh they are the function's
// local arrays (bash counts from 0, zsh from 1), in fish local lists.
struct script {
    writer &w;
    shell sh;
    const char *optstring;
    const option *table;
    const optscan_doc *docs;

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

    void data()
    {
        list("w", [&](const word &x) {
            if (x.letter != 0) {
                const char text[] = {'-', static_cast<char>(x.letter)};
                quoted(w, sh, "", text, 2, false);
            } else {
                quoted(w, sh, "--", x.name);
            }
        });
        list("k", [&](const word &x) { w.put(static_cast<char>('0' + x.kind)); });
        list("a", [&](const word &x) { w.put(action(x)); });
        size_t first = sh == bash ? 0 : 1;
        list("f", [&](const word &x) {
            number(w, first);
            if (action(x) == 'v')
                first += count_values(x.doc->values);
        });
        list("n", [&](const word &x) { number(w, action(x) == 'v' ? count_values(x.doc->values) : 0); });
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
        // where POSIXLY_CORRECT is set.
        const char mark = optstring != nullptr ? optstring[0] : '\0';
        w.put(sh == fish ? "    set -l m " : "    local m=");
        w.put(mark == '-' ? "inorder\n" : mark == '+' ? "stop\n" : "permute\n");
    }
};

// The walk, in each shell's terms; its words are ws, the last the one at
// the cursor, and for each it finds j, the option the word names: a long
// name up to '=', whole or abbreviated (ambiguous: below the first index);
// in a cluster the first letter that takes an argument, at p, or the last
// letter when none does; none for a letter it does not know.  The words
// before the cursor leave pend, the options whose required argument the
// look-ahead has still to find, in their order, and in stop mode ended
// once an operand ends the scan.  The word at the cursor is then an
// option, the argument of pend's first (a word that does not begin with
// '-'), an argument attached to its option, or an operand.
const char bash_walk[] = R"sh(
    # The line up to the cursor in words, as the shell reads them: quotes
    # and backslashes removed; s is where the last one starts.
    local line=${COMP_LINE:0:COMP_POINT} x= y c q= s=-1 i j p cur last
    local stop=0 dd=0 ended=0 what=operand pre=
    local -a ws=() pend=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ -n $q ]]; then
            if [[ $c == "$q" ]]; then
                q=
            elif [[ $q == '"' && $c == '\' && ${line:i+1:1} == [\"\\\$\`] ]]; then
                x+=${line:++i:1}
            else
                x+=$c
            fi
        elif [[ $c == [[:blank:]] ]]; then
            ((s < 0)) || ws+=("$x")
            x= s=-1
        else
            ((s >= 0)) || s=$i
            case $c in
            [\"\']) q=$c ;;
            \\) x+=${line:++i:1} ;;
            *) x+=$c ;;
            esac
        fi
    done
    cur=$x last=${#ws[@]}
    ((s >= 0)) || s=${#line}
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
            j=-1
            for ((c = 0; c < ${#w[@]}; c++)); do
                if [[ ${w[c]} == "$y" ]]; then
                    j=$c
                    break
                fi
                [[ $y == --?* && ${w[c]} == "$y"* ]] && ((j = j == -1 ? c : -2))
            done
            [[ $y == --* ]] || ((j < 0 || k[j] != 0 || ++p >= ${#x})) && break
            y=-${x:p:1}
        done
        ((i == last)) && break
        if ((!dd)) && [[ $x == -- ]]; then
            dd=1
        elif ((!dd)) && [[ $x == -?* ]]; then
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
    if ((ended)); then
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
    arg | operand)
        x=${cur:${#pre}} y=f
        [[ $what == arg ]] && y=${a[j]}
        case $y in
        v)
            for ((c = f[j]; c < f[j] + n[j]; c++)); do
                [[ ${V[c]} == "$x"* ]] && COMPREPLY+=("$pre${V[c]}")
            done
            ;;
        f) mapfile -t COMPREPLY < <(compgen -f -- "$x") ;;
        d) mapfile -t COMPREPLY < <(compgen -d -- "$x") ;;
        esac
        [[ -n $pre && $y != v && ${#COMPREPLY[@]} != 0 ]] && COMPREPLY=("${COMPREPLY[@]/#/"$pre"}")
        # The shell quotes what it inserts, as it quotes a file's name.
        compopt -o filenames 2>/dev/null
        ;;
    esac
    # The shell replaces what follows the last of its word breaks only.
    x=${line:s}
    if [[ $x == "$cur" ]]; then
        for ((i = ${#x}; i > 0; i--)); do
            [[ $COMP_WORDBREAKS == *"${x:i-1:1}"* ]] && break
        done
        for c in "${!COMPREPLY[@]}"; do
            COMPREPLY[c]=${COMPREPLY[c]:i}
        done
    fi
    [[ ${#COMPREPLY[@]} == 1 && $COMPREPLY == *= ]] && compopt -o nospace 2>/dev/null
    return 0
}
)sh";

const char zsh_walk[] = R"sh(
    local -a ws pend plain eq hits
    local cur=$PREFIX x y c i j p last stop=0 dd=0 ended=0 what=operand pre=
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
            j=${w[(ie)$y]}
            ((j > $#w)) && j=0
            if ((j == 0)) && [[ $y == --?* ]]; then
                hits=(${(M)w:#${(b)y}*})
                (($#hits == 1)) && j=${w[(ie)$hits[1]]}
                (($#hits > 1)) && j=-1
            fi
            [[ $y == --* ]] || ((j <= 0 || k[j] != 0 || ++p > $#x)) && break
            y=-$x[p]
        done
        ((i > last)) && break
        if ((!dd)) && [[ $x == -- ]]; then
            dd=1
        elif ((!dd)) && [[ $x == -?* ]]; then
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
        (v) compadd -- "${(@)V[$f[j],$f[j]+$n[j]-1]}" ;;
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
    set -l cur "$(commandline -ct)"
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
            set j (contains -i -- "$y" $w); or set j 0
            if test $j = 0; and string match -q -- '--?*' "$y"
                set -l hits (string match -r -- '^'(string escape --style=regex -- "$y")'.*' $w)
                test (count $hits) = 1; and set j (contains -i -- "$hits[1]" $w)
                test (count $hits) -gt 1; and set j -1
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
        else if test $dd = 0; and string match -q -- '-?*' "$x"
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

    if test $ended = 1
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
        case arg operand
            set -l x (string sub -s (math (string length -- "$pre") + 1) -- "$cur")
            set -l y f
            test $what = arg; and set y $a[$j]
            switch $y
                case v
                    for c in (seq $f[$j] (math $f[$j] + $n[$j] - 1))
                        printf '%s%s\n' "$pre" "$V[$c]"
                    end
                case f d
                    # The shell's own completion of files, as for a command
                    # it knows nothing of; directories end with '/'.
                    set -l files (complete -C"__optscan_no_command "(string escape -- "$x"))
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

extern "C" int optscan_completion(FILE *out, const char *shell_name, const char *prog, const char *optstring,
                                  const option *table, const optscan_doc *docs) noexcept
{
    using namespace optscan::detail;
    if (out == nullptr || shell_name == nullptr || !usable(prog))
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
    writer w{out, false};
    if (sh == zsh) {
        w.put("#compdef ");
        w.put(prog);
        w.put('\n');
    }
    w.put("# ");
    w.put(shell_name);
    w.put(" completion for ");
    w.put(prog);
    w.put(", written from its options by optscan\n\n");
    if (sh == fish) {
        w.put("function ");
        function_name(w, prog);
        w.put('\n');
    } else {
        function_name(w, prog);
        w.put("() {\n");
    }
    script{w, sh, optstring, table, docs}.data();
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
    return fflush(out) == 0 && !w.failed ? 0 : -1;
}
