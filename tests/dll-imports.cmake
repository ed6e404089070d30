# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# PROGRAM imports each of NAMES (a list) from the DLL named DLL, as read by
# OBJDUMP -p: its variables too, which the MSVC ABI cannot reach otherwise.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed: ${err}")
endif()
string(FIND "${out}" "DLL Name: ${DLL}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} imports nothing from ${DLL}:\n${out}")
endif()
math(EXPR at "${at} + 10")
string(SUBSTRING "${out}" ${at} -1 table)
string(REGEX REPLACE "(DLL Name|Export Table):.*" "" table "${table}") # the next DLL's imports on
foreach(name IN LISTS NAMES)
    if(NOT table MATCHES "[ \t]${name}\n")
        message(FATAL_ERROR "${PROGRAM} does not import ${name} from ${DLL}:\n${table}")
    endif()
endforeach()
