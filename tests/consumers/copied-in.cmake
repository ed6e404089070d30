# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# The sh blocks of doc/using.md that build a copied-in library, each run
# by sh as a user types it, in a tree of its own under WORK_DIR: the eight
# files of SOURCE_DIR/src in third_party/optscan/ (or in compat/, for the
# program's own <getopt.h>), the README's first example as app.c (there
# with #include <getopt.h>).  The program each block builds must print the
# example's lines for -o -v out in; a tree without the library's sources
# must make the same block fail, or this check would pass with any block.
file(READ ${SOURCE_DIR}/README.md readme)
file(READ ${SOURCE_DIR}/doc/using.md guide)

# The body of the first block of LANG in TEXT that holds NEEDLE, in OUT;
# with ALL, every such body, as a list of variable names OUT_1, ...
function(blocks text lang needle out)
    set(rest "${text}")
    set(n 0)
    while(TRUE)
        string(FIND "${rest}" "\n```${lang}\n" at)
        if(at EQUAL -1)
            break()
        endif()
        string(LENGTH "\n```${lang}\n" skip)
        math(EXPR at "${at} + ${skip}")
        string(SUBSTRING "${rest}" ${at} -1 rest)
        string(FIND "${rest}" "\n```" end)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${rest}" 0 ${end} body)
        string(FIND "${body}" "${needle}" found)
        if(NOT found EQUAL -1)
            math(EXPR n "${n} + 1")
            set(${out}_${n} "${body}" PARENT_SCOPE)
        endif()
    endwhile()
    set(${out} ${n} PARENT_SCOPE)
endfunction()

blocks("${readme}" c "#include <optscan/getopt.h>" app)
if(app EQUAL 0)
    message(FATAL_ERROR "README.md: no first example")
endif()
set(app_c "${app_1}")
string(REPLACE "#include <optscan/getopt.h>" "#include <getopt.h>" own_app_c "${app_c}")
blocks("${guide}" sh "third_party/optscan/getopt.cpp" vendored)
blocks("${guide}" sh "compat/getopt.cpp" own)
if(NOT vendored EQUAL 2 OR NOT own EQUAL 1)
    message(FATAL_ERROR "doc/using.md: ${vendored} blocks that build third_party/optscan, not 2, and ${own} "
                        "that build compat, not 1")
endif()

set(sources getopt.h getopt.cpp getopt_names.cpp lines.h lines.cpp help.h help.cpp completion.cpp)
set(want "output out\nverbose\noperand in\n")
set(problems "")
# Runs BODY by sh in a fresh DIR with the library in LIBDIR (none when
# EMPTY) and APP as app.c; sets rc, out and err of ./app -o -v out in.
function(user dir libdir app body empty)
    file(REMOVE_RECURSE ${dir})
    file(MAKE_DIRECTORY ${dir}/${libdir})
    if(NOT empty)
        foreach(f IN LISTS sources)
            file(COPY_FILE ${SOURCE_DIR}/src/${f} ${dir}/${libdir}/${f})
        endforeach()
    endif()
    file(WRITE ${dir}/app.c "${app}")
    execute_process(COMMAND sh -e -c "${body}" WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                    ERROR_VARIABLE out)
    set(built ${rc})
    set(build_out "${out}")
    if(rc EQUAL 0)
        execute_process(COMMAND ./app -o -v out in WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                        ERROR_VARIABLE err)
    else()
        set(err "")
    endif()
    set(built ${built} PARENT_SCOPE)
    set(build_out "${build_out}" PARENT_SCOPE)
    set(rc ${rc} PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

foreach(row IN ITEMS "vendored_1|third_party/optscan|app_c" "vendored_2|third_party/optscan|app_c"
                     "own_1|compat|own_app_c")
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 block)
    list(GET row 1 libdir)
    list(GET row 2 app)
    user(${WORK_DIR}/${block} ${libdir} "${${app}}" "${${block}}" FALSE)
    if(NOT built EQUAL 0)
        string(APPEND problems "${block}: the block failed (${built}):\n${${block}}\n${build_out}\n")
    elseif(NOT rc EQUAL 0 OR NOT out STREQUAL want OR NOT err STREQUAL "")
        string(APPEND problems "${block}: ./app -o -v out in: status ${rc}, [${out}] [${err}], want [${want}]\n")
    endif()
    user(${WORK_DIR}/${block}_empty ${libdir} "${${app}}" "${${block}}" TRUE)
    if(built EQUAL 0)
        string(APPEND problems "${block}: the block built a program without the library's sources\n")
    endif()
endforeach()
if(problems)
    message(FATAL_ERROR "${problems}")
endif()
