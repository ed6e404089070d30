# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/variant.cmake)
# Installs the build tree BUILD_DIR (whose library is shared when SHARED is
# ON) and the library of the other kind, built from SOURCE_DIR in OTHER_DIR
# with the toolchain arguments TOOLCHAIN, into one fresh PREFIX, as a
# distribution ships them, and checks that neither overwrote the other.
# LIBDIR and BINDIR are the install directories, OBJDUMP reads a shared
# library's SONAME, which must name the major version of VERSION.  With
# SKIP set, says why there are not both kinds here, in the line that marks
# the test skipped.  FILES, where given, are the libraries' files that must
# be there (MSVC's names), in place of those of MinGW-w64 or ELF.
if(SKIP)
    message("skipped: ${SKIP}")
    return()
endif()
file(REMOVE_RECURSE ${PREFIX} ${OTHER_DIR})
if(SHARED)
    set(other OFF)
else()
    set(other ON)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} OUTPUT_QUIET
                COMMAND_ERROR_IS_FATAL ANY)
install_variant(${OTHER_DIR} ${PREFIX} -DBUILD_SHARED_LIBS=${other})

set(problems "")
string(REGEX MATCH "^[0-9]+" major ${VERSION})
file(GLOB dll RELATIVE ${PREFIX} ${PREFIX}/${BINDIR}/*.dll)
if(FILES)
    set(files ${FILES})
elseif(dll)
    set(files ${LIBDIR}/liboptscan.a ${LIBDIR}/liboptscan.dll.a ${dll})
else()
    set(files ${LIBDIR}/liboptscan.a ${LIBDIR}/liboptscan.so ${LIBDIR}/liboptscan.so.${major})
endif()
foreach(f IN ITEMS ${files} ${LIBDIR}/cmake/optscan/optscan-static-targets.cmake
                   ${LIBDIR}/cmake/optscan/optscan-shared-targets.cmake)
    if(NOT EXISTS ${PREFIX}/${f})
        string(APPEND problems "missing: ${f}\n")
    endif()
endforeach()
if(NOT dll AND EXISTS ${PREFIX}/${LIBDIR}/liboptscan.so)
    execute_process(COMMAND ${OBJDUMP} -p ${PREFIX}/${LIBDIR}/liboptscan.so OUTPUT_VARIABLE dump
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCH "SONAME +([^\n]+)" soname "${dump}")
    if(NOT CMAKE_MATCH_1 STREQUAL "liboptscan.so.${major}")
        string(APPEND problems "SONAME ${CMAKE_MATCH_1}, not liboptscan.so.${major}\n")
    endif()
endif()
# On Windows optscan.pc gives the DLL whichever kind came last, within
# the same second too, and optscan-static.pc the static library; with
# MSVC, pkgconf --msvc-syntax gives cl's and link's words for the DLL.
if(dll OR FILES)
    set(pc_dir ${PREFIX}/${LIBDIR}/pkgconfig)
    if(FILES)
        set(want_main "-DOPTSCAN_DLL\nLibs: -L[$]{libdir} -loptscan\n")
        set(want_static "\nLibs: -L[$]{libdir} -loptscan-static\n")
    else()
        set(want_main "\nCflags: -I[$]{includedir}\nLibs: -L[$]{libdir} -loptscan\n")
        set(want_static "\nLibs: -L[$]{libdir} -l:liboptscan[.]a\n")
    endif()
    foreach(pc IN ITEMS main static)
        set(file ${pc_dir}/optscan.pc)
        if(pc STREQUAL "static")
            set(file ${pc_dir}/optscan-static.pc)
        endif()
        if(NOT EXISTS ${file})
            string(APPEND problems "missing: ${file}\n")
            continue()
        endif()
        file(READ ${file} text)
        if(NOT text MATCHES "${want_${pc}}")
            string(APPEND problems "${file} holds\n${text}\nnot [${want_${pc}}]\n")
        endif()
    endforeach()
    find_program(PKGCONF pkgconf)
    if(FILES AND PKGCONF)
        set(ENV{PKG_CONFIG_PATH} ${pc_dir})
        execute_process(COMMAND ${PKGCONF} --msvc-syntax --cflags --libs optscan OUTPUT_VARIABLE words
                        COMMAND_ERROR_IS_FATAL ANY)
        if(NOT words MATCHES "^/I[^ ]*/include /DOPTSCAN_DLL /libpath:[^ ]*/lib optscan[.]lib")
            string(APPEND problems "pkgconf --msvc-syntax gives [${words}]\n")
        endif()
    endif()
endif()
if(problems)
    message(FATAL_ERROR "both kinds installed into ${PREFIX}:\n${problems}")
endif()
