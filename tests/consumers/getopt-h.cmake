# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/variant.cmake)
# Builds the library of the source tree SOURCE_DIR with the forwarding
# <getopt.h> (OPTSCAN_INSTALL_GETOPT_H=ON) in BUILD_DIR with the toolchain
# arguments TOOLCHAIN (a list), shared where SHARED is true, installs it
# into a fresh PREFIX and checks what landed there: the forwarding header in
# a directory of its own, none beside the library's, and, for a shared
# library, no C++ runtime among the libraries it needs.  OBJDUMP reads
# them; INCLUDEDIR, LIBDIR, BINDIR are the install directories, LIBRARY the
# library's file name for a shared build.
file(REMOVE_RECURSE ${BUILD_DIR} ${PREFIX})
install_variant(${BUILD_DIR} ${PREFIX} -DOPTSCAN_INSTALL_GETOPT_H=ON -DBUILD_SHARED_LIBS=${SHARED})
set(problems "")
if(NOT EXISTS ${PREFIX}/${INCLUDEDIR}/optscan/compat/getopt.h)
    string(APPEND problems "missing: ${INCLUDEDIR}/optscan/compat/getopt.h\n")
endif()
foreach(f IN ITEMS ${INCLUDEDIR}/getopt.h ${INCLUDEDIR}/optscan/getopt/getopt.h)
    if(EXISTS ${PREFIX}/${f})
        string(APPEND problems "installed: ${f}\n")
    endif()
endforeach()
if(SHARED)
    file(GLOB_RECURSE shared ${PREFIX}/${LIBDIR}/${LIBRARY} ${PREFIX}/${BINDIR}/${LIBRARY})
    list(FILTER shared EXCLUDE REGEX "[.]a$") # a DLL's import library
    if(NOT shared)
        string(APPEND problems "missing: the shared library ${LIBRARY}\n")
    endif()
    foreach(lib IN LISTS shared)
        execute_process(COMMAND ${OBJDUMP} -p ${lib} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX MATCHALL "(NEEDED|DLL Name:)[ \t]+[^\n]*" needed "${headers}")
        if(NOT needed)
            string(APPEND problems "${lib}: objdump -p names no library it needs at all\n")
        endif()
        if(needed MATCHES "stdc[+][+]|c[+][+]abi|supc[+][+]")
            string(APPEND problems "${lib} needs a C++ runtime: ${needed}\n")
        endif()
    endforeach()
endif()
if(problems)
    message(FATAL_ERROR "install into ${PREFIX}:\n${problems}")
endif()
