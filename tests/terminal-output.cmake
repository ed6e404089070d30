# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Runs PROGRAM with the elements ARGS (through EMULATOR where one is given)
# on a terminal of its own of COLS columns, made by SCRIPT (util-linux's
# script), with COLUMNS unset (or set to COLUMNS_VALUE, when given), and
# holds what the terminal received, less its control sequences and
# carriage returns, against the file OUT: a help written at width 0 takes
# the terminal's width.  Under Wine the program writes to a console, which
# Wine gives the terminal's width.
file(READ ${OUT} want)
include(${CMAKE_CURRENT_LIST_DIR}/terminal-run.cmake)
set(setup "stty cols ${COLS} rows 200; unset COLUMNS; ")
if(DEFINED COLUMNS_VALUE)
    set(setup "stty cols ${COLS} rows 200; COLUMNS='${COLUMNS_VALUE}'; export COLUMNS; ")
endif()
terminal_run(out status ${SCRIPT} "${setup}" ${EMULATOR} ${PROGRAM} ${ARGS})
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
