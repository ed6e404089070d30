# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# NONE is a program linked statically with unused sections dropped that
# calls no scanner, PROGRAMS (a list) the same program calling only getopt
# or only optscan_getopt: beyond NONE's, their symbols may name none of
# the long-option code and no printf-family function.  NM lists symbols.
# With SKIP set, says why the check cannot run here, in the line that
# marks the test skipped.
if(SKIP)
    message("skipped: ${SKIP}")
    return()
endif()
function(names file out)
    execute_process(COMMAND ${NM} -C --defined-only ${file} OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "(^|\n) *[0-9a-fA-F]* +[A-Za-z?-] +" "\\1" listed "${listed}")
    string(REPLACE "(anonymous namespace)::" "" listed "${listed}")
    string(REGEX REPLACE "[(][^\n]*" "" listed "${listed}")
    # A function template's demangled form also has its template arguments
    # and return type: the name alone is matched below.
    string(REGEX REPLACE "<[^\n]*" "" listed "${listed}")
    string(REGEX REPLACE "(^|\n)[^\n]* " "\\1" listed "${listed}")
    string(REPLACE "\n" ";" listed "${listed}")
    list(FILTER listed EXCLUDE REGEX "^[.]") # section symbols
    list(REMOVE_DUPLICATES listed)
    set(${out} ${listed} PARENT_SCOPE)
endfunction()
names(${NONE} none)
set(problems "")
foreach(program IN LISTS PROGRAMS)
    names(${program} found)
    list(FILTER found INCLUDE REGEX "getopt")
    if(NOT found)
        string(APPEND problems "${program}: no scanner among its symbols\n")
    endif()
    names(${program} extra)
    list(REMOVE_ITEM extra ${none})
    list(FILTER extra EXCLUDE REGEX "std::")
    list(FILTER extra INCLUDE REGEX "[Ll]ong|match|suggest|distance|ambig|printf")
    if(extra)
        list(JOIN extra " " extra)
        string(APPEND problems "${program} links what it never calls: ${extra}\n")
    endif()
endforeach()
if(problems)
    message(FATAL_ERROR "${problems}")
endif()
message("none of the long-option code in ${PROGRAMS}")
