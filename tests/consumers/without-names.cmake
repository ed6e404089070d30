# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/variant.cmake)
# Installs the build tree MAIN_DIR into a fresh PREFIX, then beside it the
# library of the source tree SOURCE_DIR without the standard names
# (OPTSCAN_STANDARD_NAMES=OFF), built in BUILD_DIR with the toolchain
# arguments TOOLCHAIN (a list) and BUILD_SHARED_LIBS, and checks that the
# second has names of its own (optscan-prefixed: file, SONAME, package,
# pkg-config file), left the first in place, and defines none of the
# standard names.  NM lists symbols, OBJDUMP reads a SONAME; LIBDIR,
# BINDIR are the install directories, LIBRARY the first library's file
# name, LINKER_FILE that of its import library on Windows.
file(REMOVE_RECURSE ${BUILD_DIR} ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${MAIN_DIR} --prefix ${PREFIX} OUTPUT_QUIET
                COMMAND_ERROR_IS_FATAL ANY)
install_variant(${BUILD_DIR} ${PREFIX} -DOPTSCAN_STANDARD_NAMES=OFF -DBUILD_SHARED_LIBS=${BUILD_SHARED_LIBS})

set(problems "")
string(REPLACE "optscan" "optscan-prefixed" own_library ${LIBRARY})
string(REPLACE "optscan" "optscan-prefixed" own_linker_file ${LINKER_FILE})
# A DLL goes with the programs, and its names are read from its import
# library.
if(LIBRARY MATCHES "[.]dll$")
    set(files ${BINDIR}/${LIBRARY} ${BINDIR}/${own_library} ${LIBDIR}/${LINKER_FILE} ${LIBDIR}/${own_linker_file})
    set(library ${PREFIX}/${LIBDIR}/${own_linker_file})
else()
    set(files ${LIBDIR}/${LIBRARY} ${LIBDIR}/${own_library})
    set(library ${PREFIX}/${LIBDIR}/${own_library})
endif()
foreach(name IN ITEMS optscan optscan-prefixed)
    list(APPEND files ${LIBDIR}/pkgconfig/${name}.pc ${LIBDIR}/cmake/${name}/${name}Config.cmake)
endforeach()
foreach(f IN LISTS files)
    if(NOT EXISTS ${PREFIX}/${f})
        string(APPEND problems "missing: ${f}\n")
    endif()
endforeach()
if(own_library MATCHES "[.]so[.]")
    execute_process(COMMAND ${OBJDUMP} -p ${library} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCH "SONAME +(liboptscan[^\n]*)" soname "${dump}")
    if(NOT CMAKE_MATCH_1 MATCHES "^liboptscan-prefixed[.]so[.][0-9]+$")
        string(APPEND problems "SONAME ${CMAKE_MATCH_1}, not liboptscan-prefixed.so.N\n")
    endif()
endif()
if(problems)
    message(FATAL_ERROR "both libraries installed into ${PREFIX}:\n${problems}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DNM=${NM} -DFILE=${library} -P ${CMAKE_CURRENT_LIST_DIR}/standard-names.cmake
                COMMAND_ERROR_IS_FATAL ANY)
