# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Run by CTest, which started the server of the prefix PREFIX: here a
# second caller of WINE_RUN starts and stops it, as another CTest on the
# same build does (a `ctest -N` among them).  The stop must leave the
# server to the run in progress, whose programs it would otherwise kill.
foreach(action IN ITEMS --start --stop)
    execute_process(COMMAND ${WINE_RUN} ${PREFIX} ${action} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "wine-run ${PREFIX} ${action} failed: ${rc}")
    endif()
endforeach()
if(NOT EXISTS ${PREFIX}.server)
    message(FATAL_ERROR "a second caller's --stop ended the server of the run in progress")
endif()
