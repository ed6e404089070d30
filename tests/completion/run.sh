#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# run.sh SHELL PROGRAM [bash-completion]: completes every row of rows.txt
# in the real SHELL with the script PROGRAM writes for it, installed as the
# manual says, and compares the candidates (and, where the shell shows
# them, the description of the first); bash sources it as ~/.bashrc would,
# or with the bash-completion package, which loads it from its directory.
# SHELL "readline" types the rows of readline.txt into an interactive bash,
# driven from zsh, whose readline inserts the bash script's reply.
# Prints the rows that differ, and "skipped: ..." where the shell is missing.
set -u
shell=$1 program=$2 loaded=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
[[ -x $program ]] || { echo "no program $program"; exit 1; }
script_shell=$shell driver=$shell
[[ $shell == readline ]] && script_shell=bash driver=zsh
command -v bash >/dev/null && command -v "$driver" >/dev/null ||
    { echo "skipped: $driver is not installed"; exit 0; }
framework=/usr/share/bash-completion/bash_completion
if [[ -n $loaded && ! -e $framework ]]; then
    echo "skipped: the bash-completion package is not installed"
    exit 0
fi

# Whatever the caller's terminal, locale, home and configuration.
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
export LC_ALL=C COLUMNS=80 LINES=24 TERM=dumb HOME=$tmp/home
export XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache
unset POSIXLY_CORRECT BASH_ENV ENV ZDOTDIR
mkdir -p "$HOME" "$tmp/work/sub" "$tmp/functions" "$tmp/bin" "$XDG_CONFIG_HOME/fish/completions" \
         "$XDG_DATA_HOME/bash-completion/completions"
: >"$tmp/work/a.txt" >"$tmp/work/b.txt" >"$tmp/work/-dash"
mkdir -p "$tmp/work/fast" "$tmp/work/sub/other dir/inner"
: >"$tmp/work/sub/sp ace.txt" >"$tmp/work/sub/sp ace2.txt"
printf '#!/bin/sh\n' >"$tmp/bin/prog"
cp "$tmp/bin/prog" "$tmp/bin/x-y.z+" && cp "$tmp/bin/prog" "$tmp/bin/sudo"
chmod +x "$tmp/bin/prog" "$tmp/bin/x-y.z+" "$tmp/bin/sudo"
export PATH=$tmp/bin:$PATH
cd "$tmp/work" || exit 1

# complete NAME ROWS [+|0|e|u]: the rows for the script of NAME, installed where
# the manual says; the shells load a command's completions when the
# command exists.
complete() {
    "$program" "$script_shell" "$1" ${3:+"$3"} >"$tmp/script" || return
    cp "$tmp/script" "$tmp/functions/_$1"
    cp "$tmp/script" "$XDG_CONFIG_HOME/fish/completions/$1.fish"
    cp "$tmp/script" "$XDG_DATA_HOME/bash-completion/completions/$1"
    case $shell in
    bash) bash --norc --noprofile "$here/bash.bash" "$tmp/script" "$2" ${loaded:+"$framework"} ;;
    zsh) zsh -f "$here/zsh.zsh" "$tmp/functions" "$2" ;;
    fish) fish "$here/fish.fish" "$2" ;;
    readline) zsh -f "$here/readline.zsh" "$tmp/script" "$2" ;;
    esac
}
grep -hv '^#' "$here/rows.txt" >"$tmp/rows"
grep -hv '^#' "$here/stop.txt" >"$tmp/stop"
grep -h '^prog -m -v |' "$here/rows.txt" | sed 's/^prog/x-y.z+/' >"$tmp/named"
# Without options, every word is an operand.
printf '%s\n' 'prog -|' 'prog --|' 'prog |-dash a.txt b.txt fast/ sub/' 'prog -- -|-dash' 'prog -x |-dash a.txt b.txt fast/ sub/' >"$tmp/none"
# With exact names, no abbreviation is a name.
printf '%s\n' 'prog --mod |-dash a.txt b.txt fast/ sub/' 'prog --mode |fast slow' 'prog --mo=|' \
    'prog --mo|--mode= --modus=' 'prog --dir -m |fast/ sub/' 'prog --di -m |fast slow' >"$tmp/exact"
# In stop mode, passing unknown options on: one is an operand, which ends
# the scan; an ambiguous name is no unknown one.
printf '%s\n' 'prog -q -m |-dash a.txt b.txt fast/ sub/' 'prog -vq -m |-dash a.txt b.txt fast/ sub/' \
    'prog --nope -m |-dash a.txt b.txt fast/ sub/' 'prog --nope=1 -|-dash' 'prog -mq -d |fast/ sub/' \
    'prog --ver -m |fast slow' 'prog -v -m |fast slow' >"$tmp/unknown"
# fish completes the command after sudo with its own rules for sudo, which
# bash and zsh leave to the bash-completion package or to their own: the
# program's words start at its name, after sudo's own options, and a later
# word of the same name is an argument.
: >"$tmp/sudo"
[[ $shell == fish ]] && printf '%s\n' 'sudo prog -m |fast slow' 'sudo -u root prog -v -m |fast slow' \
    'sudo prog -d prog -m |fast slow' 'sudo -E prog -d prog |-dash a.txt b.txt fast/ sub/' \
    'sudo ../bin/prog -vm |fast slow' 'sudo prog "-m" f|fast' 'sudo prog -m fast |-dash a.txt b.txt fast/ sub/' >"$tmp/sudo"
if [[ $shell == readline ]]; then
    grep -hv '^#' "$here/readline.txt" >"$tmp/rows"
    : >"$tmp/stop" >"$tmp/named" >"$tmp/none" >"$tmp/exact" >"$tmp/unknown" >"$tmp/sudo"
fi
status=0
{
    complete prog "$tmp/rows" || status=$?
    if [[ $shell != readline ]]; then
        complete prog "$tmp/stop" + || status=$?
        POSIXLY_CORRECT=1 complete prog "$tmp/stop" || status=$?
        complete x-y.z+ "$tmp/named" || status=$?
        complete prog "$tmp/none" 0 || status=$?
        complete prog "$tmp/exact" e || status=$?
        complete prog "$tmp/unknown" u || status=$?
    fi
    [[ -s $tmp/sudo ]] && { complete prog "$tmp/sudo" || status=$?; }
} >"$tmp/got" 2>"$tmp/errors"
cat "$tmp/rows" "$tmp/stop" "$tmp/stop" "$tmp/named" "$tmp/none" "$tmp/exact" "$tmp/unknown" "$tmp/sudo" >"$tmp/wanted"

# Each row: its candidates, sorted, and the description where the row
# gives one and the shell shows one.
# A candidate's blanks and backslashes are escaped with a backslash.
sorted() { sed 's/\\\\/\x02/g; s/\\ /\x01/g' <<<"$1" | tr ' ' '\n' | sort -u | grep . | tr '\n' ' ' | sed 's/\x01/\\ /g; s/\x02/\\\\/g'; }
failed=0
while IFS='|' read -r line want text && IFS='|' read -r _ have shown <&3; do
    want=$(sorted "$want") have=$(sorted "$have")
    if [[ $want != "$have" ]] || [[ -n $text && $shell != bash && $text != "$shown" ]]; then
        echo "row \"$line\": wanted [$want] \"$text\""
        echo "      got [$have] \"$shown\""
        failed=1
    fi
done <"$tmp/wanted" 3<"$tmp/got"
rows=$(wc -l <"$tmp/wanted")
[[ $rows == $(wc -l <"$tmp/got") ]] || { echo "$(wc -l <"$tmp/got") results for $rows rows"; failed=1; }
if [[ -s $tmp/errors || $status != 0 ]]; then
    echo "$shell exited with $status, and wrote:"
    cat "$tmp/errors"
    failed=1
fi
# Sourced after compinit, the zsh script registers its function.
if [[ $shell == zsh ]]; then
    registered=$(zsh -f -c 'autoload -Uz compinit && compinit -u -D && source "$1" && print -r -- $_comps[x-y.z+]' zsh "$tmp/functions/_x-y.z+" 2>&1)
    [[ $registered == _optscan_x_2dy_2ez_2b ]] || { echo "sourced, the zsh script registered \"$registered\""; failed=1; }
fi
[[ -e ran ]] && { echo "the script ran a doc's text"; failed=1; }
((failed)) || echo "$shell${loaded:+ with bash-completion}: $rows rows"
exit $failed
