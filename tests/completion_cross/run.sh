#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# run.sh SHELL CROSS [bash-completion]: the random cross-check of SHELL's
# completion scripts against the scan, by the program CROSS (cross.cpp):
# random tables and command lines, completed in the real shell, each
# checked against the scan of the words the shell itself makes of the line.
# OPTSCAN_CROSS_LINES (default 3000) sets how many lines, OPTSCAN_CROSS_SEED
# (default 1) which; OPTSCAN_CROSS_EMULATOR runs CROSS, a program of
# another target.  Prints "skipped: ..." where the shell is missing.
set -u
shell=$1 cross=$2 loaded=${3:-}
count=${OPTSCAN_CROSS_LINES:-3000} seed=${OPTSCAN_CROSS_SEED:-1}
here=$(cd "$(dirname "$0")" && pwd)
cross=$(cd "$(dirname "$cross")" && pwd)/$(basename "$cross")
[[ -x $cross ]] || { echo "no program $cross"; exit 1; }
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
mkdir -p "$tmp/work/other dir/deeper" "$HOME" "$tmp/scripts" "$tmp/functions" "$tmp/bin" "$XDG_CONFIG_HOME/fish/completions" \
         "$XDG_DATA_HOME/bash-completion/completions" "$tmp/work/sub" "$tmp/work/other dir" "$tmp/work/fast"
# Names with blanks, one that begins with '-', one that is a value too, and
# the file the lines' redirections write.
: >"$tmp/work/a.txt" >"$tmp/work/sp ace.txt" >"$tmp/work/-dash" >"$tmp/work/log" >"$tmp/work/other dir/in.txt"
${OPTSCAN_CROSS_EMULATOR:-} "$cross" make "$shell" "$seed" "$count" "$tmp" || exit 1
printf '#!/bin/sh\n' >"$tmp/bin/command"
# fish loads its completion for sudo, which hands the rest of the line on,
# only where a sudo command exists.
ln -s command "$tmp/bin/sudo"
chmod +x "$tmp/bin/command"
# Installed where the manual says; the shells load a command's completions
# when the command exists.
while read -r name; do
    ln -s command "$tmp/bin/$name"
    cp "$tmp/scripts/$name" "$tmp/functions/_$name"
    cp "$tmp/scripts/$name" "$XDG_CONFIG_HOME/fish/completions/$name.fish"
    cp "$tmp/scripts/$name" "$XDG_DATA_HOME/bash-completion/completions/$name"
done <"$tmp/names"
export PATH=$tmp/bin:$PATH
cd "$tmp/work" || exit 1
{ ls -Ap; ls -Ap "other dir" | sed 's|^|other dir/|'; } >"$tmp/files"

# complete ROWS OUT: what the shell offers for each row.
complete() {
    case $shell in
    bash)
        # A bash that has run many completions slows down: a fresh one for
        # each 2,000 rows.
        rm -f "$1".part.*
        split -l 2000 "$1" "$1".part.
        : >"$2"
        for part in "$1".part.*; do
            [[ -e $part ]] || continue
            bash --norc --noprofile "$here/bash.bash" "$tmp" "$part" ${loaded:+"$framework"} >>"$2" || return
        done
        ;;
    zsh) zsh -f "$here/zsh.zsh" "$tmp/functions" "$1" "$2" ;;
    fish) fish "$here/fish.fish" "$1" >"$2" ;;
    esac
}
status=0
{
    complete "$tmp/rows" "$tmp/got" || status=$?
    POSIXLY_CORRECT=1 complete "$tmp/rows-posix" "$tmp/got-posix" || status=$?
} 2>"$tmp/errors"
${OPTSCAN_CROSS_EMULATOR:-} "$cross" check "$shell${loaded:+ with bash-completion}" "$seed" "$count" "$tmp/files" "$tmp/got" "$tmp/got-posix"
failed=$?
if [[ -s $tmp/errors || $status != 0 ]]; then
    echo "$shell exited with $status, and wrote:"
    head -n 50 "$tmp/errors"
    failed=1
fi
exit $failed
