# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# The source tree SOURCE_DIR configured in WORK_DIR as a first build is,
# `cmake -B DIR` with nothing more than the compilers CC and CXX and the
# GENERATOR: the tree is optimised and its test suite is on, listed by
# ctest.  Without GoogleTest the library, the program and the examples
# still build, and ctest runs the examples' tests and says why the suite
# did not run; with BUILD_TESTING=ON given, the configuration stops with
# the hint instead.
file(REMOVE_RECURSE ${WORK_DIR})
set(base ${CMAKE_COMMAND} -S ${SOURCE_DIR} -G ${GENERATOR} -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX})
set(problems "")

execute_process(COMMAND ${base} -B ${WORK_DIR}/plain RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the plain configuration failed:\n${out}")
endif()
file(STRINGS ${WORK_DIR}/plain/CMakeCache.txt cache REGEX "^(BUILD_TESTING|CMAKE_BUILD_TYPE):")
foreach(want IN ITEMS "BUILD_TESTING:BOOL=ON" "CMAKE_BUILD_TYPE:STRING=RelWithDebInfo")
    if(NOT want IN_LIST cache)
        string(APPEND problems "plain build: ${cache}, not ${want}\n")
    endif()
endforeach()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N --test-dir ${WORK_DIR}/plain OUTPUT_VARIABLE listed
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT listed MATCHES "Total Tests: ([0-9]+)" OR CMAKE_MATCH_1 LESS 20)
    string(APPEND problems "plain build: ctest lists ${CMAKE_MATCH_1} tests\n")
endif()

set(no_gtest -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DOPTSCAN_GTEST_SOURCE_DIR=${WORK_DIR}/no-googletest)
execute_process(COMMAND ${base} -B ${WORK_DIR}/no_gtest ${no_gtest} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "GoogleTest was not found")
    string(APPEND problems "without GoogleTest the plain configuration did not go on with a warning:\n${out}\n")
else()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/no_gtest
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        string(APPEND problems "without GoogleTest the library, the program and the examples did not build:\n${out}\n")
    endif()
    execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR}/no_gtest RESULT_VARIABLE rc
                    OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "googletest [(]Skipped[)]")
        string(APPEND problems "without GoogleTest ctest did not say it skipped the suite: ${rc}\n${out}\n")
    endif()
endif()

execute_process(COMMAND ${base} -B ${WORK_DIR}/asked ${no_gtest} -DBUILD_TESTING=ON RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0 OR NOT out MATCHES "apt-get install libgtest-dev")
    string(APPEND problems "BUILD_TESTING=ON without GoogleTest did not stop with the hint: ${rc}\n${out}\n")
endif()
if(problems)
    message(FATAL_ERROR "${problems}")
endif()
