# SPDX-License-Identifier: MIT
# fish.fish ROWS: completes each row's command line with complete -C, which
# loads the command's script from the user's completions, and prints
# "R line", "W word" for each word the shell's own quote removal makes of
# the line with "qq" typed on, "C candidate" for each candidate, and "E".
function words
    set -g got $argv
end
for line in (cat $argv[1])
    set -l found (complete -C"$line")
    set -g got
    eval "words "(string replace -r '^[^ ]* ' '' -- "$line")"qq"
    printf 'R %s\n' "$line"
    printf 'W %s\n' $got
    for c in $found
        printf 'C %s\n' (string replace -r '\t.*' '' -- "$c")
    end
    printf 'E\n'
end
