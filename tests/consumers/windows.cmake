# SPDX-License-Identifier: MIT
# doc/windows.md, "Windows, from install to a running program", a test per
# step (windows-step.cmake), each taken as a user takes it under Wine: the
# install and what lands where, find_package from a project cross-built
# with this build's toolchain file, where the DLL must be for the program
# to start, the command lines without CMake, and a wmain program.  The
# includer has set kind, static or shared.
if(MINGW)
    set(windows_abi mingw)
elseif(MSVC)
    set(windows_abi msvc)
else()
    return()
endif()
# A toolchain that looks for packages under its root alone.
set(windows_rooted OFF)
if(CMAKE_FIND_ROOT_PATH AND CMAKE_FIND_ROOT_PATH_MODE_PACKAGE STREQUAL "ONLY")
    set(windows_rooted ON)
endif()
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 windows_wine_run)
list(GET CMAKE_CROSSCOMPILING_EMULATOR 1 windows_wineprefix)
set(windows_steps install find_package start command_line wmain pkg_config manifest)
foreach(step IN LISTS windows_steps)
    add_test(NAME windows.${step}
             COMMAND ${CMAKE_COMMAND} -DSTEP=${step} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD_DIR=${PROJECT_BINARY_DIR}
                     -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/windows -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/windows/prefix
                     -DABI=${windows_abi} -DKIND=${kind} -DTOOLCHAIN=${CMAKE_TOOLCHAIN_FILE}
                     -DROOTED=${windows_rooted} -DGENERATOR=${CMAKE_GENERATOR} -DCC=${CMAKE_C_COMPILER}
                     "-DC_FLAGS=${CMAKE_C_FLAGS}" -DLINKER=${CMAKE_LINKER} "-DLINK_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
                     -DWINE_RUN=${windows_wine_run} -DWINEPREFIX=${windows_wineprefix}
                     -P ${CMAKE_CURRENT_LIST_DIR}/windows-step.cmake)
endforeach()
set_tests_properties(windows.install PROPERTIES FIXTURES_SETUP windows_prefix
                                                RESOURCE_LOCK optscan_build_tree_install)
set_tests_properties(windows.find_package PROPERTIES FIXTURES_REQUIRED windows_prefix FIXTURES_SETUP windows_app)
set_tests_properties(windows.command_line windows.pkg_config windows.manifest PROPERTIES FIXTURES_REQUIRED windows_prefix)
set_tests_properties(windows.start windows.wmain PROPERTIES FIXTURES_REQUIRED "windows_prefix;windows_app")
