# SPDX-License-Identifier: MIT
# fish.fish ROWS: completes each row's command line with complete -C, which
# loads the command's script from the user's completions, and prints
# "R line", "W word" for each word the shell's own quote removal makes of
# the line with "qq" typed on, "C candidate" for each candidate, and "E".
function words
    set -g got $argv
end
# The text in quotes and escapes, balanced: an open quote then follows.
set -l body '([^\'"\\\\]|\\\\.|\'[^\']*\'|"([^"\\\\]|\\\\.)*")*'
for line in (cat $argv[1])
    set -l found (complete -C"$line")
    set -g got
    # The words after the command's name, and after sudo's.
    set -l rest (string replace -r '^(sudo )?[^ ]* ' '' -- "$line")
    # A quote left open at the cursor is closed after the typed text.
    set -l close ''
    if not string match -qr -- "^$body\$" "$rest"
        string match -qr -- "^$body'[^']*\$" "$rest"; and set close \'; or set close \"
    end
    eval "words $rest"qq$close
    printf 'R %s\n' "$line"
    printf 'W %s\n' $got
    for c in $found
        printf 'C %s\n' (string replace -r '\t.*' '' -- "$c")
    end
    printf 'E\n'
end
