# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Compiles the consumers SOURCES (file names in this directory, .c or
# .cpp) with nothing but the flags that `pkg-config --cflags --libs
# PACKAGE` (default optscan) gives for the package in PREFIX, and runs
# them.  CC, CXX and the *_FLAGS are the toolchain of the library's build
# (sanitizer builds need their flags at the link too); EMULATOR runs a
# program of another target, EXE_SUFFIX ends its name; WORK_DIR takes the
# programs.  VERSION, when given, is the version the package must have
# (the consumer version.c checks the library's).  STATIC ON links the
# static library of a prefix that has both kinds as doc/using.md says, with
# `pkg-config --cflags` and the archive in `pkg-config --variable=libdir`
# (-l would take the shared one), and runs the programs without the shared
# one in reach; a PACKAGE NAME-static gives the static library by its own
# flags (Windows).  `--static` must add nothing to `--libs`: the library
# needs only the C library.  Says "skipped" without pkg-config.
if(NOT PACKAGE)
    set(PACKAGE optscan)
endif()
find_program(PKG_CONFIG NAMES pkg-config pkgconf)
if(NOT PKG_CONFIG)
    message("pkg-config not found: skipped")
    return()
endif()

set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
execute_process(COMMAND ${PKG_CONFIG} --libs ${PACKAGE}
                OUTPUT_VARIABLE libs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${PKG_CONFIG} --static --libs ${PACKAGE}
                OUTPUT_VARIABLE static_libs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT static_libs STREQUAL libs)
    message(FATAL_ERROR "pkg-config --static --libs gives '${static_libs}', --libs '${libs}'")
endif()
if(STATIC AND NOT PACKAGE MATCHES "-static$")
    execute_process(COMMAND ${PKG_CONFIG} --variable=libdir ${PACKAGE}
                    OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(libs ${libdir}/lib${PACKAGE}.a)
endif()
execute_process(COMMAND ${PKG_CONFIG} --cflags ${PACKAGE}
                OUTPUT_VARIABLE pc_flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(APPEND pc_flags " ${libs}")
# A C program links the library with nothing but the C compiler's own
# libraries.
if(pc_flags MATCHES "stdc[+][+]|c[+][+]abi|supc[+][+]")
    message(FATAL_ERROR "pkg-config adds a C++ runtime: ${pc_flags}")
endif()
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")

# The file names its prefix, and everything else below it, so that pkgconf
# can drop the directories it takes for the system's; OPTSCAN_DLL is for
# Windows only.
set(problems "")
file(READ ${PREFIX}/${LIBDIR}/pkgconfig/${PACKAGE}.pc pc)
if(NOT pc MATCHES "(^|\n)prefix=${PREFIX}\n")
    string(APPEND problems "no prefix=${PREFIX}\n")
endif()
foreach(dir IN ITEMS libdir includedir)
    if(NOT pc MATCHES "\n${dir}=\\$\{prefix\}/[^\n]+\n")
        string(APPEND problems "${dir} not below \${prefix}\n")
    endif()
endforeach()
if(pc MATCHES "[.][.]")
    string(APPEND problems "a path with '..'\n")
endif()
if(pc MATCHES "OPTSCAN_DLL" AND NOT EXE_SUFFIX STREQUAL ".exe")
    string(APPEND problems "OPTSCAN_DLL outside Windows\n")
endif()
if(VERSION)
    execute_process(COMMAND ${PKG_CONFIG} --modversion ${PACKAGE} OUTPUT_VARIABLE pc_version
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT pc_version STREQUAL VERSION)
        string(APPEND problems "Version ${pc_version}, not ${VERSION}\n")
    endif()
endif()
find_program(PKGCONF pkgconf)
if(PKGCONF)
    set(ENV{PKG_CONFIG_SYSTEM_LIBRARY_PATH} ${PREFIX}/${LIBDIR})
    set(ENV{PKG_CONFIG_SYSTEM_INCLUDE_PATH} ${PREFIX}/include)
    execute_process(COMMAND ${PKGCONF} --cflags-only-I --libs-only-L ${PACKAGE} OUTPUT_VARIABLE system_flags
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    unset(ENV{PKG_CONFIG_SYSTEM_LIBRARY_PATH})
    unset(ENV{PKG_CONFIG_SYSTEM_INCLUDE_PATH})
    # The forwarding <getopt.h>'s directory is no system one: it stays.
    string(REPLACE "-I${PREFIX}/include/optscan/compat" "" system_flags "${system_flags}")
    string(STRIP "${system_flags}" system_flags)
    if(NOT system_flags STREQUAL "")
        string(APPEND problems "with the prefix as a system directory, pkgconf still gives: ${system_flags}\n")
    endif()
endif()
if(problems)
    message(FATAL_ERROR "${PREFIX}/${LIBDIR}/pkgconfig/${PACKAGE}.pc:\n${pc}\n${problems}")
endif()
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")

file(MAKE_DIRECTORY ${WORK_DIR})
# A shared library is found at run time through the loader's path, and a
# DLL beside the program.
if(NOT STATIC)
    set(ENV{LD_LIBRARY_PATH} "${PREFIX}/${LIBDIR}:$ENV{LD_LIBRARY_PATH}")
endif()
file(GLOB dlls ${PREFIX}/bin/*.dll)
if(dlls AND NOT STATIC)
    file(COPY ${dlls} DESTINATION ${WORK_DIR})
endif()
foreach(source IN LISTS SOURCES)
    string(REPLACE "." "_" name ${source})
    if(source MATCHES "[.]c$")
        set(compile ${CC} ${c_flags} -std=c99 ${CMAKE_CURRENT_LIST_DIR}/${source})
    else()
        set(compile ${CXX} ${cxx_flags} -std=c++17 ${CMAKE_CURRENT_LIST_DIR}/${source})
    endif()
    set(program ${WORK_DIR}/${name}${EXE_SUFFIX})
    set(command ${compile} -o ${program} ${pc_flags} ${link_flags})
    if(source STREQUAL "version.c")
        list(APPEND command "-DOPTSCAN_EXPECTED_VERSION=\"${VERSION}\"")
    endif()
    list(JOIN command " " shown)
    message("${shown}")
    execute_process(COMMAND ${command} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${EMULATOR} ${program} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${name} failed: ${rc}")
    endif()
endforeach()
