# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Runs PROGRAM console, or PROGRAM ARGS, (through EMULATOR) on a terminal of its own, made by
# SCRIPT (util-linux's script), so that Wine gives it a console with the
# terminal behind it, and looks in what the terminal received, less its
# control sequences, for the diagnostic "PROG: invalid option -- й" in
# UTF-8: a line written to the console as UTF-16 shows so, where the same
# line written as bytes would come out in the console's code page.  The
# program says "skipped: " when its standard error is no console.  With
# DEEP, a directory, PROGRAM and the DLLs it needs (DLLS) are copied there
# first and run from there: the line then holds that long path.
if(DEEP)
    file(MAKE_DIRECTORY ${DEEP})
    file(COPY ${PROGRAM} ${DLLS} DESTINATION ${DEEP})
    get_filename_component(name ${PROGRAM} NAME)
    set(PROGRAM ${DEEP}/${name})
endif()
string(REPLACE "/" "\\" prog "Z:${PROGRAM}")
set(line "${prog}: invalid option -- й")
# Another program's text: ARGS, and LINE, the rows the terminal must show
# at its end, joined; a character beyond the BMP in it may show as two
# U+FFFD, as Wine 8's console shows one.
if(NOT DEFINED ARGS)
    set(ARGS console)
endif()
if(DEFINED LINE)
    set(line "${LINE}")
endif()

# The program's name is its whole path, and a console wraps a line at its
# width, which Wine takes from the terminal: the terminal is made wider
# than the line has bytes (at least its columns), whatever the path, and
# the rows are joined all the same, so that a console that kept a width of
# its own shows the line too.
string(LENGTH "${line}" width)
math(EXPR width "${width} + 80")
include(${CMAKE_CURRENT_LIST_DIR}/terminal-run.cmake)
terminal_run(out status ${SCRIPT} "stty cols ${width} rows 25; " ${EMULATOR} ${PROGRAM} ${ARGS})
if(out MATCHES "skipped: [^\n]*")
    message("${CMAKE_MATCH_0}")
    return()
endif()
# The line is the last the program writes.
string(REPLACE "\n" "" joined "${out}")
string(STRIP "${joined}" joined)
string(REPLACE "𝄞" "��" wine_line "${line}")
set(shown "")
foreach(want IN ITEMS "${line}" "${wine_line}")
    string(LENGTH "${joined}" n)
    string(LENGTH "${want}" m)
    if(n GREATER_EQUAL m)
        math(EXPR at "${n} - ${m}")
        string(SUBSTRING "${joined}" ${at} -1 tail)
        if(tail STREQUAL want)
            set(shown "${want}")
        endif()
    endif()
endforeach()
if(NOT status EQUAL 0 OR shown STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} ${ARGS} (status ${status}): the terminal shows\n[${out}]\nnot, at its end, "
                        "the line \"${line}\"")
endif()
message("the console showed: ${shown}")
