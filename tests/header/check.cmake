# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Compiles the public header with COMPILER and FLAGS as LANG (c or c++) in
# the standard STD, under the strictest warnings of the language as errors,
# alone and next to the system's <unistd.h> and <getopt.h> in either order,
# with its own struct option, and as the program's own <getopt.h>.  STD may
# name alternatives, "c++23|c++2b": the first the compiler takes; a compiler
# that takes none skips the check.  INCLUDE_DIR holds optscan/getopt.h,
# FORWARD is the forwarding <getopt.h>; WORK_DIR takes the translation units.

# name|headers before ours|headers after ours|macros defined first.  The
# "own struct option" ones pretend the platform has no <getopt.h>: the
# header defines struct option itself.  Without the standard names the
# header declares none of them, so that with nothing else included the
# names are free (OPTSCAN_NAMES_FREE tells uses.inc to take them).
set(orders
    "alone|||"
    "unistd.h first|<unistd.h>||"
    "unistd.h after||<unistd.h>|"
    "getopt.h first|<getopt.h>||"
    "getopt.h after||<getopt.h>|"
    "both first|<unistd.h>,<getopt.h>||"
    "both after||<getopt.h>,<unistd.h>|"
    "own struct option|||OPTSCAN_NO_PLATFORM_GETOPT_H"
    "own struct option, unistd.h after||<unistd.h>|OPTSCAN_NO_PLATFORM_GETOPT_H"
    "no standard names|||OPTSCAN_NO_STANDARD_NAMES"
    "no standard names, both after||<getopt.h>,<unistd.h>|OPTSCAN_NO_STANDARD_NAMES"
    "no standard names, own struct option|||OPTSCAN_NO_STANDARD_NAMES,OPTSCAN_NO_PLATFORM_GETOPT_H,OPTSCAN_NAMES_FREE")
if(LANG STREQUAL "c")
    set(ext c)
    # Strict C hides the POSIX declarations unless asked for them.
    set(posix "#define _POSIX_C_SOURCE 200809L\n")
else()
    set(ext cpp)
    set(posix "")
endif()

# What strict builds turn on.  On clang, -Weverything on top, less the
# warnings no header can heed: that a feature is newer than C++98 (the C++
# part needs C++11, its objects C++17) and that a struct has padding.
set(warnings_c -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wundef -Wcast-qual
    -Wstrict-prototypes -Wmissing-prototypes)
set(warnings_c++ -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wundef -Wold-style-cast
    -Wzero-as-null-pointer-constant -Wcast-qual)
set(warnings_clang -Weverything -Wno-c++98-compat -Wno-c++98-compat-pedantic -Wno-padded)

separate_arguments(flags UNIX_COMMAND "${FLAGS}")
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/empty.${LANG} "")
string(REPLACE "|" ";" alternatives "${STD}")
set(std "")
foreach(candidate IN LISTS alternatives)
    execute_process(COMMAND ${COMPILER} -x ${LANG} -std=${candidate} -fsyntax-only ${flags} ${WORK_DIR}/empty.${LANG}
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
        set(std ${candidate})
        break()
    endif()
endforeach()
if(NOT std)
    message("${COMPILER} takes none of -std=${STD}: skipped")
    return()
endif()
set(warnings ${warnings_${LANG}})
execute_process(COMMAND ${COMPILER} --version OUTPUT_VARIABLE version ERROR_QUIET)
if(version MATCHES "clang")
    list(APPEND warnings ${warnings_clang})
endif()
set(compile ${COMPILER} -x ${LANG} -std=${std} -fsyntax-only ${flags})

# In C++ our getopt must be noexcept exactly when the C library's own is:
# asked of a translation unit that sees only the C library's declaration.
set(nothrow 0)
if(LANG STREQUAL "c++")
    file(WRITE ${WORK_DIR}/platform.cpp
         "#include <unistd.h>\nextern char *const *v;\nstatic_assert(noexcept(getopt(0, v, \"\")), \"\");\n")
    execute_process(COMMAND ${compile} ${WORK_DIR}/platform.cpp RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
        set(nothrow 1)
    endif()
endif()

set(failed "")
foreach(order IN LISTS orders)
    string(REPLACE "|" ";" parts "${order}")
    list(GET parts 0 name)
    list(GET parts 1 before)
    list(GET parts 2 after)
    list(GET parts 3 macros)
    string(REPLACE "," ";" before "${before}")
    string(REPLACE "," ";" after "${after}")
    string(REPLACE "," ";" macros "${macros}")

    set(tu "")
    foreach(m IN LISTS macros)
        string(APPEND tu "#define ${m}\n")
    endforeach()
    if(before OR after)
        string(APPEND tu "${posix}")
    endif()
    foreach(h IN LISTS before)
        string(APPEND tu "#include ${h}\n")
    endforeach()
    string(APPEND tu "#include <optscan/getopt.h>\n")
    foreach(h IN LISTS after)
        string(APPEND tu "#include ${h}\n")
    endforeach()
    string(APPEND tu "#include \"${CMAKE_CURRENT_LIST_DIR}/uses.inc\"\n")

    string(MAKE_C_IDENTIFIER "${name}" file)
    set(source ${WORK_DIR}/${file}.${ext})
    file(WRITE ${source} "${tu}")
    execute_process(COMMAND ${compile} ${warnings} -Werror -DOPTSCAN_PLATFORM_NOTHROW=${nothrow} -I${INCLUDE_DIR} ${source}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        string(APPEND failed "--- ${name} (${source}):\n${out}\n")
    endif()
endforeach()

# The header as the program's own <getopt.h>, from a directory on the
# include path: copied in there, or reached through the forwarding header
# that the library installs on request (FORWARD); with the C library's
# <unistd.h> before and after.
file(MAKE_DIRECTORY ${WORK_DIR}/own ${WORK_DIR}/forward)
file(COPY_FILE ${INCLUDE_DIR}/optscan/getopt.h ${WORK_DIR}/own/getopt.h)
file(COPY_FILE ${FORWARD} ${WORK_DIR}/forward/getopt.h)
foreach(layout IN ITEMS own forward)
    foreach(order IN ITEMS first after)
        set(tu "${posix}")
        if(order STREQUAL "first")
            string(APPEND tu "#include <unistd.h>\n#include <getopt.h>\n")
        else()
            string(APPEND tu "#include <getopt.h>\n#include <unistd.h>\n")
        endif()
        string(APPEND tu "#ifndef OPTSCAN_GETOPT_H\n#error \"<getopt.h> is not optscan's\"\n#endif\n")
        string(APPEND tu "#include \"${CMAKE_CURRENT_LIST_DIR}/uses.inc\"\n")
        set(source ${WORK_DIR}/${layout}_getopt_h_unistd_${order}.${ext})
        file(WRITE ${source} "${tu}")
        execute_process(COMMAND ${compile} ${warnings} -Werror -DOPTSCAN_PLATFORM_NOTHROW=${nothrow}
                                -I${WORK_DIR}/${layout} -I${INCLUDE_DIR} ${source}
                        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
        if(NOT rc EQUAL 0)
            string(APPEND failed "--- the program's own <getopt.h> (${layout}), unistd.h ${order} (${source}):\n${out}\n")
        endif()
    endforeach()
endforeach()

# Older C++ code includes C headers inside a linkage block of its own,
# this one too, as the installed header or as the program's own
# <getopt.h>: its C++ part must compile there as well.
if(LANG STREQUAL "c++")
    foreach(layout IN ITEMS installed own)
        if(layout STREQUAL "installed")
            set(include "<optscan/getopt.h>")
            set(dirs -I${INCLUDE_DIR})
        else()
            set(include "<getopt.h>")
            set(dirs -I${WORK_DIR}/own -I${INCLUDE_DIR})
        endif()
        set(tu "#include <unistd.h>\nextern \"C\" {\n#include ${include}\n}\n")
        string(APPEND tu "#ifndef OPTSCAN_GETOPT_H\n#error \"${include} is not optscan's\"\n#endif\n")
        string(APPEND tu "#include \"${CMAKE_CURRENT_LIST_DIR}/uses.inc\"\n")
        set(source ${WORK_DIR}/extern_c_${layout}.${ext})
        file(WRITE ${source} "${tu}")
        execute_process(COMMAND ${compile} ${warnings} -Werror -DOPTSCAN_PLATFORM_NOTHROW=${nothrow} ${dirs}
                                ${source}
                        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
        if(NOT rc EQUAL 0)
            string(APPEND failed "--- ${include} inside extern \"C\" { } (${source}):\n${out}\n")
        endif()
    endforeach()
endif()

if(failed)
    message(FATAL_ERROR "${COMPILER} ${FLAGS} -std=${std}: the header does not compile cleanly\n${failed}")
endif()
