# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# PROGRAM ARGS (a -n line, through EMULATOR) prints the command it would
# start.  Where SHOWN is empty the printed line is run by sh, whose
# program must print OUT; else the line must be SHOWN byte for byte.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE line
                ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} ${ARGS}: status ${status}, standard error [${err}]")
endif()
if(NOT SHOWN STREQUAL "")
    if(NOT line STREQUAL SHOWN)
        message(FATAL_ERROR "${PROGRAM} ${ARGS} printed\n[${line}]\nnot\n[${SHOWN}]")
    endif()
    message("printed: ${line}")
    return()
endif()
execute_process(COMMAND sh -c "${line}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT out STREQUAL OUT OR NOT status EQUAL 3)
    message(FATAL_ERROR "sh ran the printed line\n[${line}]\n(status ${status}, standard error [${err}]) as\n[${out}]\nnot\n[${OUT}]")
endif()
message("sh ran the printed line: ${line}")
