# SPDX-License-Identifier: MIT
# bash.bash SCRIPT ROWS [FRAMEWORK]: sources the script, or with the
# bash-completion package's FRAMEWORK has its loader find it, as the first
# Tab on the command does; then calls the function registered for the
# command (the first word of the rows) as readline would, for the command
# line of each row, and prints "line|candidates|" with each candidate as
# the whole word it makes.
IFS=' ' read -r name _ <"$2"
if [[ -n ${3:-} ]]; then
    source "$3"
    loader=$(complete -p -D) loader=${loader#* -F } loader=${loader%% *}
    "$loader" "$name" "" "$name"
else
    source "$1"
fi
registered=$(complete -p "$name") || exit 1
[[ $registered == *" -F "* ]] || exit 1
function=${registered#* -F } function=${function%% *}
# compopt works only while readline completes; what it is asked is kept.
compopt() { options+=" $*"; }
COMP_WORDBREAKS=$' \t\n"\'><=;|&(:'
while IFS='|' read -r line _; do
    # COMP_WORDS as bash splits the line: at blanks, and at each word break
    # that is no blank, which is a word of its own.
    COMP_WORDS=() word= i=
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ $c == [[:blank:]] ]]; then
            [[ -n $word ]] && COMP_WORDS+=("$word")
            word=
        elif [[ $COMP_WORDBREAKS == *"$c"* ]]; then
            [[ -n $word ]] && COMP_WORDS+=("$word")
            COMP_WORDS+=("$c")
            word=
        else
            word+=$c
        fi
    done
    COMP_WORDS+=("$word")
    [[ -z $word && ${line: -1} != [[:blank:]] ]] && unset 'COMP_WORDS[-1]'
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line COMP_POINT=${#line} COMPREPLY=() options=
    "$function" "$name" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    # Readline replaces what follows the last word break of the word at
    # the cursor; the whole word is what stands before it and the reply.
    current=${line##*[[:blank:]]} kept=$current
    while [[ -n $kept && $COMP_WORDBREAKS != *"${kept: -1}"* ]]; do
        kept=${kept%?}
    done
    # A word left to be continued, as "--output=", must not get a blank.
    [[ ${#COMPREPLY[@]} == 1 && $COMPREPLY == *= && $options != *nospace* ]] && COMPREPLY+="+blank"
    printf '%s|' "$line"
    for reply in "${COMPREPLY[@]}"; do
        printf '%s ' "$kept$reply"
    done
    printf '|\n'
done <"$2"
