# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/variant.cmake)
# Builds the library of the source tree SOURCE_DIR without the standard
# names (OPTSCAN_STANDARD_NAMES=OFF) in BUILD_DIR with the toolchain
# arguments TOOLCHAIN (a list) and BUILD_SHARED_LIBS, installs it into a
# fresh PREFIX and checks that the installed library, static or shared,
# defines none of them.  NM lists symbols; LIBDIR, BINDIR are the install
# directories, LIBRARY the library's file name, LINKER_FILE that of its
# import library on Windows.
file(REMOVE_RECURSE ${BUILD_DIR} ${PREFIX})
install_variant(${BUILD_DIR} ${PREFIX} -DOPTSCAN_STANDARD_NAMES=OFF -DBUILD_SHARED_LIBS=${BUILD_SHARED_LIBS})
# A DLL's names are read from its import library.
if(LIBRARY MATCHES "[.]dll$")
    set(library ${PREFIX}/${LIBDIR}/${LINKER_FILE})
else()
    set(library ${PREFIX}/${LIBDIR}/${LIBRARY})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DNM=${NM} -DFILE=${library} -P ${CMAKE_CURRENT_LIST_DIR}/standard-names.cmake
                COMMAND_ERROR_IS_FATAL ANY)
