cmake_minimum_required(VERSION 3.25)
# Compiles the consumers SOURCES (file names in this directory, .c or
# .cpp) with nothing but the flags that `pkg-config --cflags --libs optscan`
# gives for the package in PREFIX, and runs them.  CC, CXX and the *_FLAGS
# are the toolchain of the library's build (sanitizer builds need their
# flags at the link too); EMULATOR runs a program of another target,
# EXE_SUFFIX ends its name; WORK_DIR takes the programs.  Says "skipped"
# without pkg-config.
find_program(PKG_CONFIG NAMES pkg-config pkgconf)
if(NOT PKG_CONFIG)
    message("pkg-config not found: skipped")
    return()
endif()

set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs optscan
                OUTPUT_VARIABLE pc_flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# A C program links the library with nothing but the C compiler's own
# libraries.
if(pc_flags MATCHES "stdc[+][+]|c[+][+]abi|supc[+][+]")
    message(FATAL_ERROR "pkg-config adds a C++ runtime: ${pc_flags}")
endif()
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")

file(MAKE_DIRECTORY ${WORK_DIR})
# A shared library is found at run time through the loader's path, and a
# DLL beside the program.
set(ENV{LD_LIBRARY_PATH} "${PREFIX}/${LIBDIR}:$ENV{LD_LIBRARY_PATH}")
file(GLOB dlls ${PREFIX}/bin/*.dll)
if(dlls)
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
    list(JOIN command " " shown)
    message("${shown}")
    execute_process(COMMAND ${command} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${EMULATOR} ${program} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${name} failed: ${rc}")
    endif()
endforeach()
