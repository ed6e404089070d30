cmake_minimum_required(VERSION 3.25)
# Compiles a call of each long-option function with COMPILER as LANG (c or
# c++), under each feature-test macro and with the system's <unistd.h> and
# <getopt.h> before and after the header, and checks with NM that the
# object references getopt_long, getopt_long_only and optreset by those
# names, which the library defines: a C library may rename a call for
# strict programs.  INCLUDE_DIR holds optscan/getopt.h; WORK_DIR takes the
# objects.  (getopt itself is renamed to __posix_getopt by glibc when
# <unistd.h> comes first under strict POSIX; that is not checked here.)
if(LANG STREQUAL "c")
    set(ext c)
else()
    set(ext cpp)
endif()
set(macros "" "_POSIX_C_SOURCE 200809L" "_XOPEN_SOURCE 700" "_DEFAULT_SOURCE" "_GNU_SOURCE")
set(orders "||" "<unistd.h>,<getopt.h>||" "|<unistd.h>,<getopt.h>|")

file(MAKE_DIRECTORY ${WORK_DIR})
set(failed "")
set(n 0)
foreach(macro IN LISTS macros)
    foreach(order IN LISTS orders)
        string(REPLACE "|" ";" parts "${order}")
        list(GET parts 0 before)
        list(GET parts 1 after)
        string(REPLACE "," ";" before "${before}")
        string(REPLACE "," ";" after "${after}")
        set(tu "")
        if(macro)
            string(APPEND tu "#define ${macro}\n")
        endif()
        foreach(h IN LISTS before)
            string(APPEND tu "#include ${h}\n")
        endforeach()
        string(APPEND tu "#include <optscan/getopt.h>\n")
        foreach(h IN LISTS after)
            string(APPEND tu "#include ${h}\n")
        endforeach()
        string(APPEND tu "int calls(int argc, char **argv);\n"
                         "int calls(int argc, char **argv)\n{\n"
                         "    static const struct option t[] = {{\"a\", no_argument, 0, 'a'}, {0, 0, 0, 0}};\n"
                         "    optreset = 1;\n"
                         "    return getopt_long(argc, argv, \"a\", t, 0) + getopt_long_only(argc, argv, \"a\", t, 0);\n"
                         "}\n")
        math(EXPR n "${n} + 1")
        set(source ${WORK_DIR}/calls${n}.${ext})
        file(WRITE ${source} "${tu}")
        execute_process(COMMAND ${COMPILER} -x ${LANG} -c -I${INCLUDE_DIR} ${source} -o ${WORK_DIR}/calls${n}.o
                        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
        if(NOT rc EQUAL 0)
            string(APPEND failed "--- ${source} does not compile:\n${out}\n")
            continue()
        endif()
        execute_process(COMMAND ${NM} -u ${WORK_DIR}/calls${n}.o RESULT_VARIABLE rc OUTPUT_VARIABLE syms)
        string(REGEX MATCHALL "[A-Za-z_0-9]+\n" syms "${syms}")
        string(REPLACE "\n" "" syms "${syms}")
        list(SORT syms)
        if(NOT syms STREQUAL "getopt_long;getopt_long_only;optreset")
            string(APPEND failed "--- ${source} references: ${syms}\n")
        endif()
    endforeach()
endforeach()
if(failed)
    message(FATAL_ERROR "${COMPILER}: calls reach other symbols than the library's\n${failed}")
endif()
