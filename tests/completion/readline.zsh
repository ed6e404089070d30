# SPDX-License-Identifier: MIT
# readline.zsh SCRIPT ROWS: starts an interactive bash on a terminal of its
# own, sources the bash script SCRIPT, and types each row's command line and
# a Tab, so that readline itself inserts what the script offers, quoting and
# all; then has bash print the words of the line as it reads them, and
# prints "line|last word|", the word's blanks and backslashes escaped.
zmodload zsh/zpty || exit 1
script=$1 rows=$2
zpty rl env INPUTRC=/dev/null bash --norc --noprofile -i || exit 1
# Reads the terminal until MARK, sent split so that the echo of the
# command does not match.
wait_for() { zpty -r rl reply "*$1*" || exit 1; }
zpty -w rl "PS1='' PS2=''; bind 'set bell-style none'; source ${(q)script}; echo re''ady"
wait_for ready
while IFS= read -r row; do
    line=${row%%|*}
    # Tab, then to the line's start for a command that prints each word on
    # a line of its own, and to its end to run it.
    zpty -w -n rl "$line"$'\t\C-a'"printf '<%s>\\n' "$'\C-e'"; echo en''d"$'\n'
    zpty -r rl reply '*end*' || exit 1
    local -a words
    words=("${(@M)${(@f)${reply//$'\r'/}}:#<*>}")
    last=${${words[-1]#<}%>}
    last=${last//\\/\\\\}
    print -r -- "$line|${last// /\\ }|"
done <$rows
zpty -d rl
