# SPDX-License-Identifier: MIT
# zsh.zsh FUNCTIONS ROWS: starts an interactive zsh on a terminal of its
# own, whose completion system finds _prog in the directory FUNCTIONS, and
# types each row's command line and a Tab; prints "line|candidates|
# description", each candidate the whole word it makes, with what the
# completion added to the line before it.
zmodload zsh/zpty || exit 1
functions_dir=$1 rows=$2 out=$PWD/../zsh.out
: >$out
zpty shell zsh -f -i || exit 1
# wait MARK: reads the terminal until MARK (sent split, so that the echo of
# the command does not match) shows.
wait_for() { zpty -r shell reply "*$1*" || exit 1; }
zpty -w shell "PS1='' RPS1='' PS2='' COLUMNS=200 LINES=50; unset zle_bracketed_paste; fpath=(${(q)functions_dir} \$fpath)"
zpty -w shell "autoload -Uz compinit && compinit -u -D; print ready''now"
wait_for readynow
# Every match that reaches compadd is noted, with its description, and
# added; nothing is listed or inserted.  Ctrl-T then empties the line.  A
# word left to be continued, as "--output=", must come without a blank
# (-S ''): else the note says so.  (The shell typed to takes no comments.)
zpty -w shell 'out='${(q)out}'
compadd() {
    if (( ${@[(I)-[OAD]*]} )); then builtin compadd "$@"; return; fi
    local -a matched shown
    local i blank=+blank pfx= file= quoted=
    builtin compadd -O matched "$@"
    (( ${@[(I)-[a-zA-Z]#f*]} )) && file=1
    i=${@[(i)-p]}
    (( i < $# )) && pfx=${@[i+1]}
    (( ${@[(I)-[a-zA-Z]#Q*]} )) && quoted=1
    i=${@[(i)-d]}
    (( i < $# )) && shown=("${(@P)@[i+1]}")
    i=${@[(i)-S]}
    (( i < $# )) && [[ -z ${@[i+1]} ]] && blank=
    for i in $matched; do
        [[ $i == *= ]] && i+=$blank
        [[ -n $quoted ]] && i=${(Q)pfx}${(Q)i}
        [[ -n $file && -d $i ]] && i+=/
        print -r -- "match $IPREFIX$i" >>$out
    done
    for i in $shown; do
        print -r -- "shown $i" >>$out
    done
    builtin compadd "$@"
}
complete() { _main_complete; compstate[insert]=""; compstate[list]=""; print end >>$out; }
clear() { BUFFER=""; print -n "cleared""now"; }
zle -C complete complete-word complete
zle -N clear
bindkey "^I" complete
bindkey "^T" clear
print set''up'
wait_for setup
while IFS= read -r row; do
    zpty -w -n shell "${row%%|*}"$'\t\C-t'
    wait_for clearednow
done <$rows
zpty -d shell

# One block of notes per row, ended by "end".
local -a lines matches shown
lines=("${(@f)$(<$out)}")
while IFS= read -r row; do
    matches=() shown=()
    while (( $#lines )) && [[ $lines[1] != end ]]; do
        case $lines[1] in
        (match\ *) matches+=("${lines[1]#match }") ;;
        (shown\ *) shown+=("${lines[1]#shown }") ;;
        esac
        shift lines
    done
    (( $#lines )) && shift lines
    matches=(${(ou)matches})
    # _describe shows "word  -- description"
    local text=
    for i in $shown; do
        [[ $i == "$matches[1]"\ * && $i == *' -- '* ]] && text=${i#* -- } && break
    done
    # A blank or a backslash in a candidate is escaped, as in the rows.
    matches=("${(@)matches//\\/\\\\}")
    print -r -- "${row%%|*}|${(j: :)${(@)matches// /\\ }}|$text"
done <$rows
