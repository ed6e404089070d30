#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# locales.sh PROGRAM LOCALES: in each legacy multibyte locale where a
# character may end in the byte of a quote or a backslash (Big5, GBK,
# Shift_JIS), built with localedef into the directory LOCALES (LOCPATH,
# nothing of the system changes), loads the script that "PROGRAM SHELL prog
# p" writes in each shell that is installed, and completes with it: the
# values of a doc whose bytes are such characters come back byte for byte,
# inserted as the shell quotes them, and nothing of the docs runs.  The
# scripts are ASCII alone, but for zsh's #compdef line.  Prints what
# differs, or "skipped: ..." where no locale can be built.
set -u
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") locales=$2
command -v localedef >/dev/null || { echo "skipped: no localedef"; exit 0; }
mkdir -p "$locales" && locales=$(cd "$locales" && pwd) || exit 1
export LOCPATH=$locales
for l in zh_TW:BIG5:zh_TW.BIG5 zh_CN:GBK:zh_CN.GBK ja_JP:SHIFT_JIS:ja_JP.SJIS; do
    IFS=: read -r source charmap name <<<"$l"
    [[ -d $locales/$name ]] || localedef -c -i "$source" -f "$charmap" "$locales/$name" >/dev/null 2>&1
    [[ $(LC_ALL=$name locale charmap 2>/dev/null) == "$charmap" ]] ||
        { echo "skipped: localedef cannot build $name (is the locales package installed?)"; exit 0; }
done

tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data TERM=dumb
unset LANG LANGUAGE BASH_ENV ENV ZDOTDIR POSIXLY_CORRECT
mkdir -p "$HOME" "$tmp/work"
cd "$tmp/work" || exit 1
# The values of the doc, as the program holds them, one a line, sorted.
printf '%s\n' $'\xa5\\\';touch${IFS}PWNED' $'\xa5\\' $'\xa5\\\'$(touch${IFS}PWNED)`touch${IFS}PWNED`' |
    LC_ALL=C sort >"$tmp/values"

failed=0
for shell in bash zsh fish; do
    command -v $shell >/dev/null || { echo "skipped: $shell is not installed"; continue; }
    "$program" $shell prog p >"$tmp/$shell" || { echo "no $shell script"; failed=1; continue; }
    if LC_ALL=C grep -v '^#compdef ' "$tmp/$shell" | LC_ALL=C grep -q '[^[:print:]]'; then
        echo "the $shell script holds bytes beyond printable ASCII"
        failed=1
    fi
done
for locale in zh_TW.BIG5 zh_CN.GBK ja_JP.SJIS; do
    for shell in bash zsh fish; do
        command -v $shell >/dev/null || continue
        script=$tmp/$shell
        # Each shell completes "prog -k " and "prog -"; the first gives the
        # values, each as the shell reads the word inserted.
        case $shell in
        bash)
            LC_ALL=$locale bash --norc --noprofile -c '
                source "$1" || exit 1
                compopt() { :; }
                for line in "prog -k " "prog -"; do
                    COMP_LINE=$line COMP_POINT=${#line} COMPREPLY=()
                    _optscan_prog prog "" ""
                    [[ $line == "prog -k " ]] || continue
                    # As the line holds it: a blank after the word.
                    for reply in "${COMPREPLY[@]}"; do
                        eval "value=$reply "
                        printf "%s\n" "$value"
                    done
                done' bash "$script"
            ;;
        zsh)
            LC_ALL=$locale zsh -f -c '
                compdef() { :; }
                compadd() { [[ $1 == -- ]] && shift; (( $# )) && print -rl -- "$@"; }
                _describe() { : "${(@P)4}" "${(@P)6}"; }
                _files() { :; }
                source "$1" || exit 1
                words=(prog -k "") CURRENT=3 PREFIX= IPREFIX=
                _optscan_prog
                words=(prog -) CURRENT=2 PREFIX=- IPREFIX=
                _optscan_prog >/dev/null' zsh "$script"
            ;;
        fish)
            LC_ALL=$locale fish --no-config -c '
                source $argv[1]; or exit 1
                complete -C"prog -k "
                complete -C"prog -" >/dev/null' "$script"
            ;;
        esac >"$tmp/got" 2>"$tmp/errors"
        status=$?
        LC_ALL=C sort "$tmp/got" -o "$tmp/got"
        if [[ $status != 0 || -s $tmp/errors ]] || ! cmp -s "$tmp/got" "$tmp/values" || [[ -e PWNED ]]; then
            echo "$shell in $locale: exit status $status$([[ -e PWNED ]] && echo ', and it ran a doc'), values:"
            LC_ALL=C od -c "$tmp/got" | head -20
            cat "$tmp/errors"
            failed=1
        fi
        rm -f PWNED
    done
done
((failed)) || echo "every script loaded and completed alike in zh_TW.BIG5, zh_CN.GBK and ja_JP.SJIS"
exit $failed
