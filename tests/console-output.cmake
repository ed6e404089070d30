# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Runs PROGRAM console (through EMULATOR) on a terminal of its own, made by
# SCRIPT (util-linux's script), so that Wine gives it a console with the
# terminal behind it, and looks in what the terminal received, less its
# control sequences, for the diagnostic "PROG: invalid option -- й" in
# UTF-8: a line written to the console as UTF-16 shows so, where the same
# line written as bytes would come out in the console's code page.  The
# program says "skipped: " when its standard error is no console.
set(command "")
foreach(word IN LISTS EMULATOR PROGRAM)
    string(REPLACE "'" "'\\''" word "${word}")
    string(APPEND command "'${word}' ")
endforeach()
string(APPEND command "console")
execute_process(COMMAND ${SCRIPT} -qec "${command}" /dev/null INPUT_FILE /dev/null RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(ASCII 27 esc)
string(ASCII 7 bel)
string(REGEX REPLACE "${esc}\\[[?0-9;]*[A-Za-z]" "" out "${out}")
string(REGEX REPLACE "${esc}\\][^${bel}]*${bel}" "" out "${out}")
string(REPLACE "\r" "" out "${out}")
if(out MATCHES "skipped: [^\n]*")
    message("${CMAKE_MATCH_0}")
    return()
endif()
string(REPLACE "/" "\\" prog "Z:${PROGRAM}")
string(FIND "${out}" "${prog}: invalid option -- й\n" at)
if(NOT status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} console (status ${status}): the terminal shows\n[${out}]\nnot the line "
                        "\"${prog}: invalid option -- й\"")
endif()
message("the console showed: ${prog}: invalid option -- й")
