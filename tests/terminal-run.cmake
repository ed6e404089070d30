# SPDX-License-Identifier: MIT
# terminal_run(OUT STATUS SCRIPT SETUP WORDS...): runs the command WORDS
# (each quoted for sh) on a terminal of its own, made by SCRIPT
# (util-linux's script), after the sh commands SETUP (the terminal's size,
# the environment), and sets OUT to what the terminal received, less its
# control sequences and carriage returns, and STATUS to the exit status.
# The command runs in sh whatever the user's shell.
function(terminal_run out status script setup)
    set(command "${setup}")
    foreach(word IN LISTS ARGN)
        string(REPLACE "'" "'\\''" word "${word}")
        string(APPEND command "'${word}' ")
    endforeach()
    set(ENV{SHELL} /bin/sh)
    execute_process(COMMAND ${script} -qec "${command}" /dev/null INPUT_FILE /dev/null RESULT_VARIABLE code
                    OUTPUT_VARIABLE text ERROR_VARIABLE text)
    string(ASCII 27 esc)
    string(ASCII 7 bel)
    # A blank that the console skips over is a move of the cursor: spaces.
    while(text MATCHES "${esc}\\[([0-9]*)C")
        set(n ${CMAKE_MATCH_1})
        if(n STREQUAL "")
            set(n 1)
        endif()
        string(REPEAT " " ${n} blanks)
        string(REPLACE "${CMAKE_MATCH_0}" "${blanks}" text "${text}")
    endwhile()
    string(REGEX REPLACE "${esc}\\[[?0-9;]*[A-Za-z]" "" text "${text}")
    string(REGEX REPLACE "${esc}\\][^${bel}]*${bel}" "" text "${text}")
    string(REPLACE "\r" "" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
    set(${status} "${code}" PARENT_SCOPE)
endfunction()
