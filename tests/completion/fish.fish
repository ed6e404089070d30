# SPDX-License-Identifier: MIT
# fish.fish ROWS: completes each row's command line with complete -C, which
# loads prog's script from the user's completions; prints
# "line|candidates|description".
for row in (cat $argv[1])
    set -l line (string split -m 1 '|' -- $row)[1]
    set -l found (complete -C"$line")
    set -l words (string replace -r '\t.*' '' -- $found | sort -u)
    set -l text ''
    for c in $found
        if string match -q -- "$words[1]"\t'*' $c
            set text (string replace -r '^[^\t]*\t' '' -- $c)
            break
        end
    end
    # A blank or a backslash in a candidate is escaped, as in the rows.
    set words (string replace -a '\\' '\\\\' -- $words | string replace -a ' ' '\\ ')
    printf '%s|%s|%s\n' "$line" (string join ' ' -- $words) "$text"
end
