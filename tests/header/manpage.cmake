# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Renders the manual page PAGE with groff (all warnings on), mandoc's lint
# and man; any diagnostic fails.  Says "skipped" without groff.
find_program(GROFF groff)
if(NOT GROFF)
    message("groff not found: skipped")
    return()
endif()
execute_process(COMMAND ${GROFF} -ww -z -man ${PAGE} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR err)
    message(FATAL_ERROR "groff -ww -z -man: ${rc}\n${err}")
endif()

# mandoc's own checks, down to its style notes, where it is installed.
find_program(MANDOC mandoc)
if(MANDOC)
    execute_process(COMMAND ${MANDOC} -Tlint -Wstyle ${PAGE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR out OR err)
        message(FATAL_ERROR "mandoc -Tlint -Wstyle: ${rc}\n${out}${err}")
    endif()
else()
    message("mandoc not found: its check skipped")
endif()

find_program(MAN man)
if(MAN)
    set(ENV{MANWIDTH} 80)
    execute_process(COMMAND ${MAN} --warnings -l ${PAGE} RESULT_VARIABLE rc OUTPUT_VARIABLE page ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR err OR NOT page MATCHES "getopt")
        message(FATAL_ERROR "man -l: ${rc}\n${err}")
    endif()
endif()
