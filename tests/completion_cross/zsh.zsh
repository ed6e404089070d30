# SPDX-License-Identifier: MIT
# zsh.zsh FUNCTIONS ROWS OUT: starts an interactive zsh on a terminal of
# its own, whose completion system finds _NAME in the directory FUNCTIONS,
# types each row's command line and a Tab, and writes to OUT "R line",
# "W word" for each word this shell's own quote removal makes of the line
# with "qq" typed on, "C candidate" for each match that reaches compadd,
# as the whole word it makes, and "E".
zmodload zsh/zpty || exit 1
functions_dir=$1 rows=$2 out=$3
: >$out
zpty shell zsh -f -i || exit 1
# wait MARK: reads the terminal until MARK (sent split, so that the echo of
# the command does not match) shows.
wait_for() { zpty -r shell reply "*$1*" || exit 1; }
zpty -w shell "PS1='' RPS1='' PS2='' COLUMNS=200 LINES=50; unset zle_bracketed_paste; fpath=(${(q)functions_dir} \$fpath)"
zpty -w shell "autoload -Uz compinit && compinit -u -D; print ready''now"
wait_for readynow
# Every match that reaches compadd is noted and added; nothing is listed or
# inserted; each the whole word, with the prefixes given (-p, -P, as
# _files gives a directory), unquoted where the caller quoted it (-Q).  Ctrl-T then empties the line.  (The shell typed to takes no
# comments.)
zpty -w shell 'out='${(q)out}'
compadd() {
    if (( ${${@[1,${@[(i)--]}-1]}[(I)-[OAD]*]} )); then builtin compadd "$@"; return; fi
    local -a matched
    local i
    builtin compadd -O matched "$@"
    local -a opts=("${(@)@[1,${@[(i)--]}-1]}")
    local quoted=${${(M)opts:#-[[:alpha:]]#Q*}:+1} hidden= shown=
    i=${opts[(i)-p]}
    (( i < $#opts )) && hidden=$opts[i+1]
    i=${opts[(i)-P]}
    (( i < $#opts )) && shown=$opts[i+1]
    for i in $matched; do
        i=$hidden$shown$i
        [[ -n $quoted ]] && i=${(Q)i}
        print -r -- "C $IPREFIX$i" >>$out
    done
    builtin compadd "$@"
}
complete() { _main_complete; compstate[insert]=""; compstate[list]=""; print E >>$out; }
clear() { BUFFER=""; print -n "cleared""now"; }
zle -C complete complete-word complete
zle -N clear
bindkey "^I" complete
bindkey "^T" clear
print set''up'
wait_for setup
words() { got=("$@") }
while IFS= read -r row; do
    # The words after the command's name, and after sudo's.
    got=() rest=${${row#sudo }#* }
    eval "words ${rest}qq" 2>/dev/null || eval "words ${rest}qq'" 2>/dev/null ||
        eval "words ${rest}qq\"" 2>/dev/null
    print -r -- "R $row" >>$out
    print -rl -- "W "${^got} >>$out
    zpty -w -n shell "$row"$'\t\C-t'
    wait_for clearednow
done <$rows
zpty -d shell
