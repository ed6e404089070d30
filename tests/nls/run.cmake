# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Runs PROGRAM with ARGS in the locale LANG (LANGUAGE, when given, as the
# list of languages; no other locale variable), the locales found in
# LOCPATH, and holds its standard error, byte for byte, against the file
# ERR, its standard output against OUT (nothing, when not given) and its
# status against 0.
# With ROUNDS (the program's own count), the program writes ERR's lines
# from two threads ROUNDS times each: every line must be one of ERR's, whole, each as often as the rest.
string(REPLACE "," ";" ARGS "${ARGS}")
foreach(v IN ITEMS LC_ALL LC_CTYPE LC_MESSAGES LC_COLLATE LC_NUMERIC LC_TIME LC_MONETARY LANGUAGE LANG)
    unset(ENV{${v}})
endforeach()
set(ENV{LANG} ${LANG})
if(DEFINED LANGUAGE)
    set(ENV{LANGUAGE} ${LANGUAGE})
endif()
set(ENV{LOCPATH} ${LOCPATH})
file(READ ${ERR} want)
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(failed "")
if(ROUNDS)
    # The lines as lists, their semicolons kept apart from the lists' own.
    string(REPLACE ";" "<semicolon>" err_lines "${err}")
    string(REPLACE ";" "<semicolon>" want_lines "${want}")
    string(REGEX REPLACE "\n$" "" err_lines "${err_lines}")
    string(REGEX REPLACE "\n$" "" want_lines "${want_lines}")
    string(REPLACE "\n" ";" err_lines "${err_lines}")
    string(REPLACE "\n" ";" want_lines "${want_lines}")
    set(all "")
    foreach(i RANGE 1 ${ROUNDS})
        list(APPEND all ${want_lines} ${want_lines}) # two threads
    endforeach()
    list(SORT all)
    list(SORT err_lines)
    if(NOT err_lines STREQUAL all)
        string(APPEND failed "stderr is not ${ROUNDS} times two of each line of ${ERR}, whole:\n${err}\n")
    endif()
elseif(NOT err STREQUAL want)
    string(APPEND failed "stderr:\n  got:  [${err}]\n  want: [${want}]\n")
endif()
if(NOT out STREQUAL "${OUT}")
    string(APPEND failed "stdout:\n  got:  [${out}]\n  want: [${OUT}]\n")
endif()
if(NOT status STREQUAL "0")
    string(APPEND failed "exit status ${status}, want 0\n")
endif()
if(failed)
    message(FATAL_ERROR "LANG=${LANG} LANGUAGE=${LANGUAGE} ${PROGRAM} ${ARGS}:\n${failed}")
endif()
