# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Run by CTest after the last test (CTestCustom.cmake, as POST_TEST): prints
# each test of the run that was skipped, with the reason its output gave,
# beneath CTest's own list of the tests that did not run, which names them
# alone.  LOG_DIR holds CTest's record of the run (Testing/Temporary):
# while the run lasts, its POST_TEST commands too, LastTest.log.tmp, which
# is renamed LastTest.log at its end (where a dashboard run dates the name,
# LastTest_DATE.log.tmp).
# A skip is what a test's SKIP_REGULAR_EXPRESSION found, as for every skip
# of this suite; its reason the line a script printed as "skipped: WHY" or
# "WHY: skipped", or the line a GoogleTest test gave GTEST_SKIP().  A skip
# without one is listed as such.
#
# With WORK_DIR instead, checks itself: a project whose tests skip in each
# of those ways, once without a reason and once behind an unpaired bracket,
# run by CTest, whose output must end with each test's reason.
if(WORK_DIR)
    file(REMOVE_RECURSE ${WORK_DIR})
    file(MAKE_DIRECTORY ${WORK_DIR})
    file(WRITE ${WORK_DIR}/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.25)
project(skips NONE)
enable_testing()
add_test(NAME script COMMAND ${CMAKE_COMMAND} -E echo "skipped: no frobnicator here")
add_test(NAME script.after COMMAND ${CMAKE_COMMAND} -E echo "frobnicator not found: skipped")
add_test(NAME gtest COMMAND ${CMAKE_COMMAND} -E echo "x.cpp:9: Skipped\nlines go to a console only on Windows\n[  SKIPPED ] T.C (0 ms)")
add_test(NAME silent COMMAND ${CMAKE_COMMAND} -E echo "[  SKIPPED ] T.D (0 ms)")
add_test(NAME ran COMMAND ${CMAKE_COMMAND} -E echo "skipped: nothing, this one ran")
file(WRITE ${PROJECT_BINARY_DIR}/brackets.cmake "message(\"an open [ bracket\")\nmessage(\"skipped: one; two [three]\")\n")
add_test(NAME brackets COMMAND ${CMAKE_COMMAND} -P ${PROJECT_BINARY_DIR}/brackets.cmake)
set_tests_properties(brackets PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
set_tests_properties(script script.after PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: |: skipped")
set_tests_properties(gtest silent PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
file(WRITE ${PROJECT_BINARY_DIR}/CTestCustom.cmake
     "set(CTEST_CUSTOM_POST_TEST [==[\"${CMAKE_COMMAND}\" -DLOG_DIR=${PROJECT_BINARY_DIR}/Testing/Temporary -P \"${SCRIPT}\"]==])\n")
]=])
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR} -B ${WORK_DIR}/build -DSCRIPT=${CMAKE_CURRENT_LIST_FILE}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_CTEST_COMMAND} WORKING_DIRECTORY ${WORK_DIR}/build RESULT_VARIABLE rc
                    OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(want "Why the skipped tests did not run:
\tscript: no frobnicator here
\tscript.after: frobnicator not found
\tgtest: lines go to a console only on Windows
\tsilent: (no reason printed)
\tbrackets: one; two [three]
")
    string(FIND "${out}" "${want}" at)
    if(NOT rc EQUAL 0 OR at EQUAL -1)
        message(FATAL_ERROR "ctest: ${rc}\n${out}\nwants at its end:\n${want}")
    endif()
    string(SUBSTRING "${out}" ${at} -1 tail)
    if(NOT tail STREQUAL want)
        message(FATAL_ERROR "ctest's output after the reasons:\n${tail}\nwanted:\n${want}")
    endif()
    return()
endif()

file(GLOB logs LIST_DIRECTORIES false "${LOG_DIR}/LastTest*.log.tmp")
if(NOT logs)
    return()
endif()
list(GET logs 0 log)
# One list element a line: the output's brackets and semicolons would
# join or split elements, and stand in for themselves until printed.
file(READ "${log}" text)
string(REPLACE "[" "<lb>" text "${text}")
string(REPLACE "]" "<rb>" text "${text}")
string(REPLACE ";" "<sc>" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(test "")
set(reason "")
set(gtest_reason_next FALSE)
set(in_output FALSE)
set(report "")
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9]+/[0-9]+ Test: (.*)$")
        set(test "${CMAKE_MATCH_1}")
        set(reason "")
        set(gtest_reason_next FALSE)
    elseif(line STREQUAL "Output:")
        set(in_output TRUE)
    elseif(line STREQUAL "<end of output>")
        set(in_output FALSE)
    elseif(NOT in_output)
        if(line MATCHES "^Skip regular expression found in output")
            if(NOT reason)
                set(reason "(no reason printed)")
            endif()
            string(APPEND report "\t${test}: ${reason}\n")
        endif()
    elseif(gtest_reason_next)
        if(NOT line MATCHES "^<lb>  SKIPPED <rb> ")
            set(reason "${line}")
        endif()
        set(gtest_reason_next FALSE)
    elseif(line MATCHES ": Skipped$")
        set(gtest_reason_next TRUE)
    elseif(line MATCHES "skipped: (.+)$" AND NOT reason)
        set(reason "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^(.+): skipped$" AND NOT reason)
        set(reason "${CMAKE_MATCH_1}")
    endif()
endforeach()
# On standard output, which CTest shows; a message would go to standard
# error, which it shows only when verbose.
if(report)
    string(REGEX REPLACE "\n$" "" report "${report}") # echo ends the line
    string(REPLACE "<lb>" "[" report "${report}")
    string(REPLACE "<rb>" "]" report "${report}")
    string(REPLACE "<sc>" ";" report "${report}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "Why the skipped tests did not run:\n${report}")
endif()
