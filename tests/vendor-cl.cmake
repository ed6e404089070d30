# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# The library copied into another project's tree and built with plain cl
# commands, as doc/using.md says (cl's spelling, which clang-cl takes), and
# the programs run through EMULATOR: third_party/optscan/ for scan.c, and
# the header as the program's own <getopt.h> in compat/ for own_getopt.c,
# the C library's <unistd.h> before and after.  SRC is the source tree,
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
