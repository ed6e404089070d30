# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Runs PROGRAM with ARGS and again with ARGS2 (commas for lists), both in
# the locale LANG with the locales of LOCPATH, and holds their standard
# error against each other, byte for byte; each must exit 0 and have a line
# that matches WORDS, a text of the language.
foreach(v IN ITEMS LC_ALL LC_CTYPE LC_MESSAGES LC_COLLATE LC_NUMERIC LC_TIME LC_MONETARY LANGUAGE LANG)
    unset(ENV{${v}})
endforeach()
set(ENV{LANG} ${LANG})
set(ENV{LOCPATH} ${LOCPATH})
foreach(a IN ITEMS ARGS ARGS2)
    string(REPLACE "," ";" args "${${a}}")
    execute_process(COMMAND ${PROGRAM} ${args} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "LANG=${LANG} ${PROGRAM} ${args}: exit status ${status}\n${err}")
    endif()
    if(NOT err MATCHES "${WORDS}")
        message(FATAL_ERROR "LANG=${LANG} ${PROGRAM} ${args}: no line says ${WORDS}:\n${err}")
    endif()
    set(err_${a} "${err}")
endforeach()
set(first "${err_ARGS}")
set(second "${err_ARGS2}")
if(NOT first STREQUAL second)
    file(WRITE ${WORK_DIR}/first.err "${first}")
    file(WRITE ${WORK_DIR}/second.err "${second}")
    message(FATAL_ERROR "LANG=${LANG} ${PROGRAM}: ${ARGS} and ${ARGS2} write different lines "
                        "(${WORK_DIR}/first.err, ${WORK_DIR}/second.err)")
endif()
