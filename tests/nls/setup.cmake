# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Prepares WORK_DIR for the tests of the translated lines, changing nothing
# on the system: the locales of LOCALES built there by localedef
# (WORK_DIR/locales, for LOCPATH); the library of SOURCE_DIR configured
# with NLS and installed into WORK_DIR/prefix, whose locale directory its
# catalogs are then looked up in; and the program of program/ built
# against that install.  GENERATOR, C_COMPILER, CXX_COMPILER and FLAGS
# (C and C++ flags alike, e.g. -fsanitize=thread) are the build's.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/locales)
foreach(locale IN LISTS LOCALES)
    string(REGEX REPLACE "[.].*" "" source ${locale})
    string(REGEX REPLACE ".*[.]" "" charmap ${locale})
    execute_process(COMMAND ${LOCALEDEF} -i ${source} -f ${charmap} ${WORK_DIR}/locales/${locale}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    # localedef exits 1 for warnings about the locale's sources alone.
    if(NOT rc EQUAL 0 AND NOT (rc EQUAL 1 AND EXISTS ${WORK_DIR}/locales/${locale}/LC_CTYPE))
        message(FATAL_ERROR "localedef ${locale}: ${rc}\n${out}")
    endif()
endforeach()

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${what}: ${rc}\n${out}")
    endif()
endfunction()
set(prefix ${WORK_DIR}/prefix)
run("configure the library" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/library -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DOPTSCAN_NLS=ON -DCMAKE_INSTALL_PREFIX=${prefix}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${FLAGS}")
run("build the library" ${CMAKE_COMMAND} --build ${WORK_DIR}/library -j4)
run("install the library" ${CMAKE_COMMAND} --install ${WORK_DIR}/library)
run("configure the program" ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/program -B ${WORK_DIR}/program
    -G ${GENERATOR} -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOPTSCAN_PREFIX=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER}
    "-DCMAKE_C_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run("build the program" ${CMAKE_COMMAND} --build ${WORK_DIR}/program)
