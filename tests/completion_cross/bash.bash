# SPDX-License-Identifier: MIT
# bash.bash DIR ROWS [FRAMEWORK]: for each row of ROWS, a command line up to
# the cursor, calls the function registered for its command as readline
# would, and prints "R line", "W word" for each word the shell's own quote
# removal makes of the line with "qq" typed on (as the program would get
# them), "C candidate" for each candidate as the whole word it makes, and
# "E".  The scripts are DIR/scripts/NAME: sourced, or with the
# bash-completion package's FRAMEWORK found by its loader, as the first Tab
# on a command does.
dir=$1 rows=$2 framework=${3:-}
if [[ -n $framework ]]; then
    source "$framework"
    loader=$(complete -p -D) loader=${loader#* -F } loader=${loader%% *}
else
    # As ~/.bashrc would, each command's script before its first line.
    loader() { source "$dir/scripts/$1"; }
    loader=loader
fi
# compopt works only while readline completes; what it is asked is kept.
compopt() { options+=" $*"; }
words() { got=("$@"); }
COMP_WORDBREAKS=$' \t\n"\'><=;|&(:'
while IFS= read -r line; do
    # The rows of one command come together: its function is looked up
    # once (complete -p takes longer the more commands have completions).
    if [[ ${line%% *} != "${name:-}" ]]; then
        name=${line%% *}
        if ! registered=$(complete -p "$name" 2>/dev/null); then
            "$loader" "$name" "" "$name"
            registered=$(complete -p "$name") || exit 1
        fi
        function=${registered#* -F } function=${function%% *}
    fi
    # COMP_WORDS as readline splits the line: at blanks and word breaks
    # outside quotes, each break that is no blank a word of its own.
    COMP_WORDS=() word= q= i=
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ -n $q ]]; then
            [[ $c == "$q" ]] && q=
            word+=$c
        elif [[ $c == \\ ]]; then
            word+=${line:i:2}
            i=$((i + 1))
        elif [[ $c == [\"\'] ]]; then
            q=$c word+=$c
        elif [[ $c == [[:blank:]] ]]; then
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
    # the cursor (all of it after a quote or an escaped blank); with -o
    # filenames it gives a directory's name a '/'.
    current=${line##*[[:blank:]]} kept=$current
    while [[ -n $kept && $COMP_WORDBREAKS != *"${kept: -1}"* ]]; do
        kept=${kept%?}
    done
    got=() rest=${line#* }
    # A quote left open at the cursor is closed after the typed text.
    eval "words ${rest}qq" 2>/dev/null || eval "words ${rest}qq'" 2>/dev/null ||
        eval "words ${rest}qq\"" 2>/dev/null
    printf 'R %s\n' "$line"
    printf 'W %s\n' "${got[@]}"
    for reply in "${COMPREPLY[@]}"; do
        [[ $options == *filenames* && -d $reply ]] && reply+=/
        printf 'C %s\n' "$kept$reply"
    done
    printf 'E\n'
done <"$rows"
