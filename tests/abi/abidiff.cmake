# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# The ABI of the shared library LIBRARY (TYPE is its CMake target type),
# built with debug information, against the last release's, BASELINE
# (abidw output), with the suppressions SUPPRESSIONS.  HEADERS is the
# directory of the public header as the build included it.  Additions
# pass; every other change fails: a removed or changed function or
# variable, a changed public type.  abidiff's exit status has bit 0 for
# an error, bit 1 for a usage error, bit 2 for a change, bit 3 for an
# incompatible one; the added names are left out of its report, so any
# bit fails.
find_program(ABIDIFF abidiff)
find_program(ABIDW abidw)
if(NOT ABIDIFF OR NOT ABIDW)
    message("skipped: abidiff or abidw not found (Debian: abigail-tools)")
    return()
endif()
file(READ ${LIBRARY} magic LIMIT 4 HEX)
if(NOT TYPE STREQUAL "SHARED_LIBRARY" OR NOT magic STREQUAL "7f454c46")
    message("skipped: the library is not a shared ELF library (the preset shared builds one)")
    return()
endif()

set(abidw_options --headers-dir ${HEADERS} --drop-private-types --exported-interfaces-only --no-corpus-path
                  --no-comp-dir-path --short-locs --type-id-style hash)
execute_process(COMMAND ${ABIDW} ${abidw_options} ${LIBRARY} OUTPUT_VARIABLE current COMMAND_ERROR_IS_FATAL ANY)
file(READ ${BASELINE} baseline)
string(REGEX MATCH "architecture='[^']*'" arch "${current}")
string(REGEX MATCH "architecture='[^']*'" base_arch "${baseline}")
if(NOT arch STREQUAL base_arch)
    message("skipped: the baseline's ${base_arch}, the library's ${arch}")
    return()
endif()
# The size of a state is fixed by every program that declares one; the
# suppression lets the private part change inside it.
set(state_size "<class-decl name='optscan_state' size-in-bits='([0-9]+)'")
set(size "")
if(current MATCHES "${state_size}")
    set(size ${CMAKE_MATCH_1})
endif()
if(NOT size)
    message("skipped: the library has no debug information on struct optscan_state (build with -g, as RelWithDebInfo does)")
    return()
endif()
string(REGEX MATCH "${state_size}" base_size "${baseline}")
set(base_size ${CMAKE_MATCH_1})

set(command ${ABIDIFF} --no-added-syms --suppressions ${SUPPRESSIONS} --headers-dir2 ${HEADERS} --drop-private-types
            ${BASELINE} ${LIBRARY})
list(JOIN command " " shown)
message("${shown}")
execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE report)
message("${report}exit status ${rc}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ABI differs from ${BASELINE} by more than additions")
endif()
if(NOT size STREQUAL base_size)
    message(FATAL_ERROR "struct optscan_state changed its size: ${base_size} bits, now ${size}")
endif()
