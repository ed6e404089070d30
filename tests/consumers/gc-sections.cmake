# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# NONE is a program linked statically with unused sections dropped that
# calls no scanner, PROGRAMS (a list) the same program calling only getopt
# or only optscan_getopt: beyond NONE's, their symbols may name none of
# the long-option code, nothing of the wide scan (whose symbols show it in
# their types), nothing of the help, the completions and the docs' check,
# and no printf-family function.  HELP, when given, calls only
# optscan_help: beyond NONE's, nothing of the scan, the completions, the
# docs' check or the wide scan, and no printf-family function.  NM lists
# symbols.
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
set(docs_code "optscan_(help|completion|doc_check)|optscan::detail::(describe|next|columns)")
foreach(program IN LISTS PROGRAMS HELP)
    if(program STREQUAL HELP)
        set(own "optscan_help")
        set(unused "getopt|optscan_(completion|doc_check)|[Ll]ong|match|suggest|distance|ambig|printf")
    else()
        set(own "getopt")
        set(unused "[Ll]ong|match|suggest|distance|ambig|printf|${docs_code}")
    endif()
    names(${program} found)
    list(FILTER found INCLUDE REGEX "${own}")
    if(NOT found)
        string(APPEND problems "${program}: no ${own} among its symbols\n")
    endif()
    names(${program} extra)
    list(REMOVE_ITEM extra ${none})
    list(FILTER extra EXCLUDE REGEX "std::")
    list(FILTER extra INCLUDE REGEX "${unused}")
    if(extra)
        list(JOIN extra " " extra)
        string(APPEND problems "${program} links what it never calls: ${extra}\n")
    endif()
    # A wide symbol at the address of another is a char function that the
    # compiler folded with its identical wide twin: no wide code.
    execute_process(COMMAND ${NM} -C --defined-only ${program} OUTPUT_VARIABLE all COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" all "${all}")
    set(wide "")
    set(others "")
    foreach(line IN LISTS all)
        if(line MATCHES "^([0-9a-fA-F]+) . (.*)$")
            if(CMAKE_MATCH_2 MATCHES "wchar_t|optscan_w|WriteConsole")
                list(APPEND wide "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
            else()
                list(APPEND others ${CMAKE_MATCH_1})
            endif()
        endif()
    endforeach()
    set(unfolded "")
    foreach(entry IN LISTS wide)
        string(REGEX REPLACE " .*" "" at "${entry}")
        if(NOT at IN_LIST others)
            list(APPEND unfolded "${entry}")
        endif()
    endforeach()
    set(wide ${unfolded})
    if(wide)
        list(JOIN wide "\n  " wide)
        string(APPEND problems "${program} links the wide scan, which it never calls:\n  ${wide}\n")
    endif()
endforeach()
if(problems)
    message(FATAL_ERROR "${problems}")
endif()
message("none of the long-option code, nothing of the wide scan and nothing of the help in ${PROGRAMS};"
        " nothing of the scan in ${HELP}")
