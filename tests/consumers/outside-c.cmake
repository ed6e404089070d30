# SPDX-License-Identifier: MIT
# The outside projects of CMakeLists.txt beside this file, in C alone, for a
# target whose C runtime has no C++ library (the msvc presets): the
# installed package, add_subdirectory of the source tree, both kinds in one
# prefix, the library without the standard names and the one with the
# forwarding <getopt.h>, each through its CMake package, and the guide's
# Windows steps.  pkg-config is not among them: these programs are linked
# by lld-link, which takes no pkg-config flags.
include(GNUInstallDirs)
set(consumers ${CMAKE_CURRENT_LIST_DIR})
set(work ${CMAKE_CURRENT_BINARY_DIR}/consumers)
set(toolchain -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
              -DOPTSCAN_WINEPREFIX=${OPTSCAN_WINEPREFIX})
if(OPTSCAN_TYPE STREQUAL "SHARED_LIBRARY")
    set(kind shared)
    set(shared ON)
    set(other OFF)
else()
    set(kind static)
    set(shared OFF)
    set(other ON)
endif()

# c_consumer(NAME DIR OPTION...): the outside CMake project DIR, in C,
# configured, built and its own tests run.
function(c_consumer name dir)
    add_test(NAME consumer.${name}
             COMMAND ${CMAKE_CTEST_COMMAND} --build-and-test ${consumers}/${dir} ${work}/${name}
                     --build-generator ${CMAKE_GENERATOR} --build-makeprogram ${CMAKE_MAKE_PROGRAM}
                     --build-options ${toolchain} -DCONSUMER_LANGUAGES=C ${ARGN}
                     --test-command ${CMAKE_CTEST_COMMAND} --output-on-failure)
endfunction()

c_consumer(add_subdirectory.c add-subdirectory -DOPTSCAN_SOURCE_DIR=${PROJECT_SOURCE_DIR}
           -DBUILD_SHARED_LIBS=${BUILD_SHARED_LIBS})

if(DEFINED CACHE{OPTSCAN_INSTALL} AND NOT OPTSCAN_INSTALL)
    return()
endif()
set(dirs -DLIBDIR=${CMAKE_INSTALL_LIBDIR} -DBINDIR=${CMAKE_INSTALL_BINDIR} -DINCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR})
set(version -DOPTSCAN_VERSION=${PROJECT_VERSION})

# Installed, and found by its package.
set(prefix ${work}/prefix)
add_test(NAME consumer.install
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DPREFIX=${prefix} -DKIND=${kind} ${dirs}
                 -DDOCDIR=${CMAKE_INSTALL_DOCDIR} -DMANDIR=${CMAKE_INSTALL_MANDIR} -DLIBRARY=$<TARGET_FILE_NAME:optscan>
                 -DNLS=${OPTSCAN_NLS_ON} -DLOCALEDIR=${CMAKE_INSTALL_LOCALEDIR} -DLINGUAS=${PROJECT_SOURCE_DIR}/po/LINGUAS
                 -DLINKER_FILE=$<TARGET_LINKER_FILE_NAME:optscan> -P ${consumers}/install.cmake)
c_consumer(find_package.c find-package -DCONSUMER_PROGRAMS=scan,state,version -DOPTSCAN_PREFIX=${prefix} ${version})
add_test(NAME consumer.find_package.missing_kind
         COMMAND ${CMAKE_COMMAND} -S ${consumers}/find-package -B ${work}/find_package_missing_kind ${toolchain}
                 -DCONSUMER_LANGUAGES=C -DCONSUMER_PROGRAMS=scan -DOPTSCAN_PREFIX=${prefix} ${version}
                 -DOPTSCAN_SHARED_LIBS=${other})
set_tests_properties(consumer.find_package.missing_kind PROPERTIES
                     PASS_REGULAR_EXPRESSION "the[ \n]+[a-z]+[ \n]+library[ \n]+is[ \n]+not[ \n]+installed[ \n]+in")
set_tests_properties(consumer.install PROPERTIES FIXTURES_SETUP optscan_prefix)
set_tests_properties(consumer.find_package.c consumer.find_package.missing_kind PROPERTIES
                     FIXTURES_REQUIRED optscan_prefix)

# Both kinds in one prefix, each found by asking for it: MSVC names the
# static library optscan-static.lib, beside the DLL's import library.
set(both_prefix ${work}/both_prefix)
add_test(NAME consumer.both
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD_DIR=${PROJECT_BINARY_DIR}
                 -DOTHER_DIR=${work}/both_build "-DTOOLCHAIN=${toolchain}" -DSHARED=${shared} -DPREFIX=${both_prefix}
                 ${dirs} -DOBJDUMP=${CMAKE_OBJDUMP} -DVERSION=${PROJECT_VERSION}
                 "-DFILES=lib/optscan-static.lib;lib/optscan.lib;bin/optscan.dll" -P ${consumers}/both.cmake)
set_tests_properties(consumer.both PROPERTIES FIXTURES_SETUP optscan_both_prefix)
foreach(both_kind IN ITEMS shared static)
    string(COMPARE EQUAL ${both_kind} shared both_shared)
    string(TOUPPER ${both_kind}_LIBRARY type)
    c_consumer(both.find_package.${both_kind} find-package -DCONSUMER_PROGRAMS=scan,version
               -DOPTSCAN_PREFIX=${both_prefix} ${version} -DOPTSCAN_SHARED_LIBS=${both_shared} -DEXPECT_TYPE=${type})
    set_tests_properties(consumer.both.find_package.${both_kind} PROPERTIES FIXTURES_REQUIRED optscan_both_prefix)
endforeach()

# Without the standard names, beside the library with them; the program
# calls optscan_version only: the runtime has no getopt of its own.
set(no_names_prefix ${work}/no_names_prefix)
add_test(NAME consumer.without_names
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD_DIR=${work}/no_names_build
                 -DMAIN_DIR=${PROJECT_BINARY_DIR} "-DTOOLCHAIN=${toolchain}" -DBUILD_SHARED_LIBS=${BUILD_SHARED_LIBS}
                 -DPREFIX=${no_names_prefix} -DNM=${CMAKE_NM} -DOBJDUMP=${CMAKE_OBJDUMP} ${dirs}
                 -DLIBRARY=$<TARGET_FILE_NAME:optscan> -DLINKER_FILE=$<TARGET_LINKER_FILE_NAME:optscan>
                 -P ${consumers}/without-names.cmake)
set_tests_properties(consumer.without_names PROPERTIES FIXTURES_SETUP optscan_no_names_prefix)
c_consumer(without_names.find_package find-package -DCONSUMER_PROGRAMS=version -DOPTSCAN_PREFIX=${no_names_prefix}
           ${version} -DOPTSCAN_PACKAGE=optscan-prefixed)
set_tests_properties(consumer.without_names.find_package PROPERTIES FIXTURES_REQUIRED optscan_no_names_prefix)

# The forwarding <getopt.h>, for a program that includes only that name.
set(getopt_h_prefix ${work}/getopt_h_prefix)
add_test(NAME consumer.getopt_h
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD_DIR=${work}/getopt_h_build
                 "-DTOOLCHAIN=${toolchain}" -DSHARED=ON -DPREFIX=${getopt_h_prefix} -DOBJDUMP=${CMAKE_OBJDUMP} ${dirs}
                 "-DLIBRARY=${CMAKE_SHARED_LIBRARY_PREFIX}optscan${CMAKE_SHARED_LIBRARY_SUFFIX}*" -P ${consumers}/getopt-h.cmake)
set_tests_properties(consumer.getopt_h PROPERTIES FIXTURES_SETUP optscan_getopt_h_prefix)
c_consumer(getopt_h.find_package find-package -DCONSUMER_PROGRAMS=own_getopt -DOPTSCAN_PREFIX=${getopt_h_prefix}
           ${version})
set_tests_properties(consumer.getopt_h.find_package PROPERTIES FIXTURES_REQUIRED optscan_getopt_h_prefix)

# Each install of the build tree writes its optscan.pc there first.
set_tests_properties(consumer.install consumer.both consumer.without_names PROPERTIES
                     RESOURCE_LOCK optscan_build_tree_install)

include(${consumers}/windows.cmake)
