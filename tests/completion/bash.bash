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
# The word the shell makes of a text: quotes and backslashes removed, an
# open quote taken as closed.
dequote() {
    local s=$1 i c q= out=
    for ((i = 0; i < ${#s}; i++)); do
        c=${s:i:1}
        if [[ -n $q ]]; then
            if [[ $c == "$q" ]]; then
                q=
            elif [[ $q == '"' && $c == '\' && ${s:i+1:1} == [\"\\\$\`] ]]; then
                out+=${s:i+1:1}
                ((++i))
            else
                out+=$c
            fi
        elif [[ $c == [\"\'] ]]; then
            q=$c
        elif [[ $c == '\' ]]; then
            out+=${s:i+1:1}
            ((++i))
        else
            out+=$c
        fi
    done
    printf '%s' "$out"
}
while IFS='|' read -r line _; do
    # COMP_WORDS as bash splits the line: at blanks and at each word break
    # that is no blank, which is a word of its own, neither quoted nor
    # escaped.  Readline replaces the text from start, after the last such
    # break or the open quote, on; the word at the cursor begins at first.
    COMP_WORDS=() word= q= first=0 start=0
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ -n $q ]]; then
            word+=$c
            if [[ $c == "$q" ]]; then
                q=
            elif [[ $q == '"' && $c == '\' ]]; then
                word+=${line:i+1:1}
                ((++i))
            fi
        elif [[ $c == '\' ]]; then
            word+=$c${line:i+1:1}
            ((++i))
        elif [[ $c == [\"\'] ]]; then
            word+=$c q=$c open=$((i + 1))
        elif [[ $c == [[:blank:]] ]]; then
            [[ -n $word ]] && COMP_WORDS+=("$word")
            word= first=$((i + 1)) start=$((i + 1))
        elif [[ $COMP_WORDBREAKS == *"$c"* ]]; then
            [[ -n $word ]] && COMP_WORDS+=("$word")
            COMP_WORDS+=("$c")
            word= start=$((i + 1))
        else
            word+=$c
        fi
    done
    [[ -n $q ]] && start=$open
    COMP_WORDS+=("$word")
    [[ -z $word && ${line: -1} != [[:blank:]] ]] && unset 'COMP_WORDS[-1]'
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line COMP_POINT=${#line} COMPREPLY=() options=
    "$function" "$name" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    # Each reply as readline inserts it: a file's name quoted as the open
    # quote needs (or with backslashes), a directory's with a slash; the
    # whole word is what the shell then reads.
    [[ ${#COMPREPLY[@]} == 1 && $COMPREPLY == *= && $options != *nospace* ]] && COMPREPLY+="+blank"
    printf '%s|' "$line"
    for reply in "${COMPREPLY[@]}"; do
        insert=$reply
        if [[ $options == *filenames* ]]; then
            case $q in
            \') insert=${reply//\'/"'\\''"} ;;
            \") insert=${reply//\\/"\\\\"} insert=${insert//\"/"\\\""} insert=${insert//\$/"\\\$"} ;;
            *) printf -v insert %q "$reply" ;;
            esac
            [[ -d $reply ]] && insert+=/
        fi
        word=$(dequote "${line:first:start-first}$insert")
        word=${word//\\/\\\\}
        printf '%s ' "${word// /\\ }"
    done
    printf '|\n'
done <"$2"
