# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Runs PROGRAM with the elements ARGS (through EMULATOR where one is given)
# on a terminal of its own of COLS columns, made by SCRIPT (util-linux's
# script), with COLUMNS unset, and holds what the terminal received, less
# its control sequences and carriage returns, against the file OUT: a help
# written at width 0 takes the terminal's width.  Under Wine the program
# writes to a console, which Wine gives the terminal's width.
file(READ ${OUT} want)
set(command "stty cols ${COLS} rows 200; unset COLUMNS; ")
foreach(word IN LISTS EMULATOR PROGRAM ARGS)
    string(REPLACE "'" "'\\''" word "${word}")
    string(APPEND command "'${word}' ")
endforeach()
set(ENV{SHELL} /bin/sh)
execute_process(COMMAND ${SCRIPT} -qec "${command}" /dev/null INPUT_FILE /dev/null RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(ASCII 27 esc)
string(ASCII 7 bel)
# A blank that the console skips over is a move of the cursor: spaces.
while(out MATCHES "${esc}\\[([0-9]*)C")
    set(n ${CMAKE_MATCH_1})
    if(n STREQUAL "")
        set(n 1)
    endif()
    string(REPEAT " " ${n} blanks)
    string(REPLACE "${CMAKE_MATCH_0}" "${blanks}" out "${out}")
endwhile()
string(REGEX REPLACE "${esc}\\[[?0-9;]*[A-Za-z]" "" out "${out}")
string(REGEX REPLACE "${esc}\\][^${bel}]*${bel}" "" out "${out}")
string(REPLACE "\r" "" out "${out}")
# A console wraps a line wider than itself, and Wine's redraws of the
# terminal leave empty rows: under Wine the lines expected are cut at COLS
# and empty rows are dropped on both sides.  No help line here is empty.
if(EMULATOR MATCHES "wine")
    foreach(what IN ITEMS out want)
        string(REPLACE ";" "<semicolon>" text "${${what}}")
        string(REPLACE "\n" ";" lines "${text}")
        set(text "")
        foreach(line IN LISTS lines)
            string(REPLACE "<semicolon>" ";" line "${line}")
            string(LENGTH "${line}" n)
            while(n GREATER COLS)
                string(SUBSTRING "${line}" 0 ${COLS} row)
                string(SUBSTRING "${line}" ${COLS} -1 line)
                string(APPEND text "${row}\n")
                math(EXPR n "${n} - ${COLS}")
            endwhile()
            if(NOT line STREQUAL "")
                string(APPEND text "${line}\n")
            endif()
        endforeach()
        set(${what} "${text}")
    endforeach()
endif()
if(NOT status EQUAL 0 OR NOT out STREQUAL want)
    message(FATAL_ERROR "${PROGRAM} ${ARGS} on ${COLS} columns: status ${status}\n  got:  [${out}]\n  want: [${want}]")
endif()
