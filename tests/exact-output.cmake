# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Runs PROGRAM with the elements ARGS (a list, through EMULATOR where one is
# given) and holds its standard output, its standard error, byte for byte,
# and its exit status against the files OUT and ERR and the number STATUS.
# In ERR, @PROG@ stands for element 0 as the program gets it: its path, or
# under Wine the same path on Wine's drive Z: (WINE_PATH ON).
if(WINE_PATH)
    string(REPLACE "/" "\\" prog "Z:${PROGRAM}")
else()
    set(prog "${PROGRAM}")
endif()
file(READ ${OUT} want_out)
file(READ ${ERR} want_err)
string(REPLACE "@PROG@" "${prog}" want_err "${want_err}")
# With STDOUT, a file, standard output goes there (a full device), and OUT
# holds nothing.
if(STDOUT)
    execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS} RESULT_VARIABLE status OUTPUT_FILE ${STDOUT}
                    ERROR_VARIABLE err)
    set(out "")
else()
    execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
endif()
set(failed "")
foreach(what IN ITEMS out err)
    if(NOT "${${what}}" STREQUAL "${want_${what}}")
        string(APPEND failed "std${what}:\n  got:  [${${what}}]\n  want: [${want_${what}}]\n")
    endif()
endforeach()
if(NOT status STREQUAL "${STATUS}")
    string(APPEND failed "exit status ${status}, want ${STATUS}\n")
endif()
if(failed)
    message(FATAL_ERROR "${PROGRAM} ${ARGS}:\n${failed}")
endif()
