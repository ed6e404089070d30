#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# run.sh SHELL PROGRAM [bash-completion]: completes every row of rows.txt
# in the real SHELL with the script PROGRAM writes for it, installed as the
# manual says, and compares the candidates (and, where the shell shows
# them, the description of the first); bash sources it as ~/.bashrc would,
# or with the bash-completion package, which loads it from its directory.
# Prints the rows that differ, and "skipped: ..." where the shell is missing.
set -u
shell=$1 program=$2 loaded=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
command -v "$shell" >/dev/null || { echo "skipped: $shell is not installed"; exit 0; }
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
"$program" "$shell" >"$tmp/script" || { echo "$program $shell failed"; exit 1; }
grep -v '^#' "$here/rows.txt" >"$tmp/rows"
# Where the manual says to put the script; the shells load a command's
# completions when the command exists.
printf '#!/bin/sh\n' >"$tmp/bin/prog" && chmod +x "$tmp/bin/prog"
export PATH=$tmp/bin:$PATH
cp "$tmp/script" "$tmp/functions/_prog"
cp "$tmp/script" "$XDG_CONFIG_HOME/fish/completions/prog.fish"
cp "$tmp/script" "$XDG_DATA_HOME/bash-completion/completions/prog"

cd "$tmp/work" || exit 1
case $shell in
bash) bash --norc --noprofile "$here/bash.bash" "$tmp/script" "$tmp/rows" ${loaded:+"$framework"} ;;
zsh) zsh -f "$here/zsh.zsh" "$tmp/functions" "$tmp/rows" ;;
fish) fish "$here/fish.fish" "$tmp/rows" ;;
esac >"$tmp/got" 2>"$tmp/errors"
status=$?

# Each row: its candidates in order, and the description where the row
# gives one and the shell shows one.
sorted() { tr ' ' '\n' <<<"$1" | sort -u | grep . | tr '\n' ' '; }
failed=0
while IFS='|' read -r line want text && IFS='|' read -r _ have shown <&3; do
    want=$(sorted "$want") have=$(sorted "$have")
    if [[ $want != "$have" ]] || [[ -n $text && $shell != bash && $text != "$shown" ]]; then
        echo "row \"$line\": wanted [$want] \"$text\""
        echo "      got [$have] \"$shown\""
        failed=1
    fi
done <"$tmp/rows" 3<"$tmp/got"
[[ $(wc -l <"$tmp/rows") == $(wc -l <"$tmp/got") ]] || { echo "$(wc -l <"$tmp/got") results for $(wc -l <"$tmp/rows") rows"; failed=1; }
if [[ -s $tmp/errors || $status != 0 ]]; then
    echo "$shell exited with $status, and wrote:"
    cat "$tmp/errors"
    failed=1
fi
# Sourced after compinit, the zsh script registers its function.
if [[ $shell == zsh ]]; then
    registered=$(zsh -f -c 'autoload -Uz compinit && compinit -u -D && source "$1" && print -r -- $_comps[prog]' zsh "$tmp/script" 2>&1)
    [[ $registered == _optscan_prog ]] || { echo "sourced, the zsh script registered \"$registered\""; failed=1; }
fi
[[ -e ran ]] && { echo "the script ran a doc's text"; failed=1; }
((failed)) || echo "$shell${loaded:+ with bash-completion}: $(wc -l <"$tmp/rows") rows"
exit $failed
