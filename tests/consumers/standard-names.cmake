# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# The file FILE (a library or a linked program) must define none of the
# standard scanner names, so that the program's own, or the C library's,
# stay the program's.  NM lists symbols.  With SKIP set, says why the
# check cannot run here, in the line that marks the test skipped.
if(SKIP)
    message("skipped: ${SKIP}")
    return()
endif()
if(FILE MATCHES "[.]so([.]|$)")
    set(dynamic -D)
endif()
execute_process(COMMAND ${NM} ${dynamic} --defined-only ${FILE} OUTPUT_VARIABLE defined COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[ \t][A-Za-z][ \t](__imp_)?(getopt|getopt_long|getopt_long_only|__posix_getopt|optarg|optind|opterr|optopt|optreset)(@[^\n]*)?\n"
       found "${defined}")
if(found)
    string(REPLACE "\n;" "\n" found "${found}")
    message(FATAL_ERROR "${FILE} defines standard names:\n${found}")
endif()
string(REGEX MATCH "[ \t][A-Za-z][ \t]optscan_getopt(@[^\n]*)?\n" own "${defined}")
if(NOT own)
    message(FATAL_ERROR "${FILE} defines no optscan_getopt: not the file to check")
endif()
message("${FILE}: none of the standard names")
