# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# The library copied into another project's tree and built with plain cl
# commands, as doc/using.md says (cl's spelling, which clang-cl takes), and
# the programs run through EMULATOR: third_party/optscan/ for scan.c, and
# the header as the program's own <getopt.h> in compat/ for own_getopt.c,
# the C library's <unistd.h> before and after; and the guide's own cl and
# link lines for the README's first example.  SRC is the source tree,
# WORK the directory to build in; CL compiles with FLAGS, LINKER links with
# LINK_FLAGS.
separate_arguments(flags NATIVE_COMMAND "${FLAGS}")
separate_arguments(link_flags NATIVE_COMMAND "${LINK_FLAGS}")
file(REMOVE_RECURSE ${WORK})
foreach(dir IN ITEMS third_party/optscan compat)
    file(MAKE_DIRECTORY ${WORK}/${dir})
    foreach(f IN ITEMS getopt.h getopt.cpp getopt_names.cpp lines.h lines.cpp help.h help.cpp completion.cpp)
        file(COPY_FILE ${SRC}/src/${f} ${WORK}/${dir}/${f})
    endforeach()
endforeach()

function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "${command}\n${out}")
    endif()
endfunction()
set(cl ${CL} /nologo ${flags} /W4 /WX)
set(lib_flags /std:c++17 /EHs-c- /GR-)

# name|include path|library objects|program source|definitions
foreach(build IN ITEMS "scan|-Ithird_party|third_party/optscan|${SRC}/tests/consumers/scan.c|"
                       "own_c_unistd_first|-Icompat|compat|${SRC}/tests/consumers/own_getopt.c|"
                       "own_c_unistd_after|-Icompat|compat|${SRC}/tests/consumers/own_getopt.c|-DUNISTD_AFTER")
    string(REPLACE "|" ";" parts "${build}")
    list(GET parts 0 name)
    list(GET parts 1 include)
    list(GET parts 2 lib)
    list(GET parts 3 source)
    list(GET parts 4 defs)
    string(MAKE_C_IDENTIFIER "${lib}" o)
    if(NOT EXISTS ${WORK}/${o}_getopt.obj)
        foreach(f IN ITEMS getopt getopt_names lines help completion)
            # compat/ on the library's include path too, where it is the program's <getopt.h>.
            set(lib_include "")
            if(lib STREQUAL "compat")
                set(lib_include -Icompat)
            endif()
            run(${cl} ${lib_flags} ${lib_include} /c /Fo${o}_${f}.obj -- ${lib}/${f}.cpp)
        endforeach()
    endif()
    run(${cl} ${include} ${defs} /c /Fo${name}.obj -- ${source})
    run(${LINKER} /nologo /out:${name}.exe ${name}.obj ${o}_getopt.obj ${o}_getopt_names.obj ${o}_lines.obj
        ${o}_help.obj ${o}_completion.obj ${link_flags})
    run(${EMULATOR} ${WORK}/${name}.exe)
endforeach()

# The guide's lines as typed, in WORK/guide with the README's first example
# as app.c: cl is CL with FLAGS, link is LINKER with LINK_FLAGS, a path's
# backslashes are slashes for the build machine, and the program must print
# the first example's lines.
file(READ ${SRC}/doc/using.md guide)
file(READ ${SRC}/README.md readme)
string(REGEX MATCH "\n```bat\n(cl [^`]*third_party[^`]*)```" block "${guide}")
if(NOT block)
    message(FATAL_ERROR "doc/using.md: no bat block that builds third_party\\optscan")
endif()
set(lines "${CMAKE_MATCH_1}")
string(REGEX MATCH "```c\n(#include <optscan/getopt.h>[^`]*)```" app "${readme}")
if(NOT app)
    message(FATAL_ERROR "README.md: no first example")
endif()
set(dir ${WORK}/guide)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/third_party/optscan)
foreach(f IN ITEMS getopt.h getopt.cpp getopt_names.cpp lines.h lines.cpp help.h help.cpp completion.cpp)
    file(COPY_FILE ${SRC}/src/${f} ${dir}/third_party/optscan/${f})
endforeach()
file(WRITE ${dir}/app.c "${CMAKE_MATCH_1}")
string(REPLACE " ^\n" " " lines "${lines}")
string(REPLACE "\\" "/" lines "${lines}")
string(REGEX MATCHALL "[^\n]+" lines "${lines}")
foreach(line IN LISTS lines)
    separate_arguments(words UNIX_COMMAND "${line}")
    list(POP_FRONT words tool)
    if(tool STREQUAL "cl")
        set(command ${CL} /nologo ${flags} ${words})
    elseif(tool STREQUAL "link")
        set(command ${LINKER} /nologo ${words} ${link_flags})
    else()
        message(FATAL_ERROR "doc/using.md: a line that runs neither cl nor link: ${line}")
    endif()
    execute_process(COMMAND ${command} WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                    ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "doc/using.md: ${line}\n${out}")
    endif()
endforeach()
execute_process(COMMAND ${EMULATOR} ${dir}/app.exe -o -v out in WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r\n" "\n" out "${out}")
if(NOT rc EQUAL 0 OR NOT out STREQUAL "output out\nverbose\noperand in\n")
    message(FATAL_ERROR "doc/using.md: the program its cl lines build printed [${out}] [${err}], status ${rc}")
endif()
