# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Installs the parent project of BUILD_DIR into a fresh PREFIX: it must
# hold the PROGRAMS (in BINDIR, each name ending in SUFFIX) and, when the
# library's TYPE is SHARED_LIBRARY, the library's runtime LIBRARY (a DLL
# in BINDIR, elsewhere in LIBDIR with its SONAME link), and nothing else
# of the library's.  Each installed program must run from there (through
# EMULATOR for another target).
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} OUTPUT_QUIET
                COMMAND_ERROR_IS_FATAL ANY)
set(expected "")
foreach(program IN LISTS PROGRAMS)
    list(APPEND expected ${BINDIR}/${program}${SUFFIX})
endforeach()
if(TYPE STREQUAL "SHARED_LIBRARY")
    if(LIBRARY MATCHES "[.]dll$")
        list(APPEND expected ${BINDIR}/${LIBRARY})
    else()
        list(APPEND expected ${LIBDIR}/${LIBRARY})
        if(SONAME AND NOT SONAME STREQUAL LIBRARY)
            list(APPEND expected ${LIBDIR}/${SONAME})
        endif()
    endif()
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()
set(problems "")
foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND ${EMULATOR} ${PREFIX}/${BINDIR}/${program}${SUFFIX} RESULT_VARIABLE rc
                    OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        string(APPEND problems "${program}: ${rc} ${out}\n")
    endif()
endforeach()
if(problems)
    message(FATAL_ERROR "the installed programs in ${PREFIX}:\n${problems}")
endif()
