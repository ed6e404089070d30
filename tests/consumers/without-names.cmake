# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Builds the library of the source tree SOURCE_DIR without the standard
# names (OPTSCAN_STANDARD_NAMES=OFF) in BUILD_DIR with the toolchain
# arguments TOOLCHAIN (a list) and BUILD_SHARED_LIBS, installs it into a
# fresh PREFIX and checks that the installed library, static or shared,
# defines none of them.  NM lists symbols; LIBDIR, BINDIR are the install
# directories, LIBRARY the library's file name, LINKER_FILE that of its
# import library on Windows.
file(REMOVE_RECURSE ${BUILD_DIR} ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} ${TOOLCHAIN} -DOPTSCAN_STANDARD_NAMES=OFF
                        -DBUILD_TESTING=OFF -DOPTSCAN_BUILD_BENCH=OFF -DBUILD_SHARED_LIBS=${BUILD_SHARED_LIBS}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target optscan OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} OUTPUT_QUIET
                COMMAND_ERROR_IS_FATAL ANY)
# A DLL's names are read from its import library.
if(LIBRARY MATCHES "[.]dll$")
    set(library ${PREFIX}/${LIBDIR}/${LINKER_FILE})
else()
    set(library ${PREFIX}/${LIBDIR}/${LIBRARY})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DNM=${NM} -DFILE=${library} -P ${CMAKE_CURRENT_LIST_DIR}/standard-names.cmake
                COMMAND_ERROR_IS_FATAL ANY)
