# SPDX-License-Identifier: MIT
# x86_64 Windows in MSVC's ABI: clang-cl and lld-link (Debian: clang-tools-14,
# lld-14) against the MSVC-compatible C runtime of Wine's development files
# (libwine-dev), the programs run under Wine in a prefix of the build's own.
# CMake sees an MSVC-like compiler (MSVC is true), so the project's MSVC
# branches are the ones taken.  That runtime has no C++ library.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(triple x86_64-pc-windows-msvc)

find_program(CMAKE_C_COMPILER NAMES clang-cl-14 clang-cl REQUIRED)
set(CMAKE_CXX_COMPILER ${CMAKE_C_COMPILER})
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
find_program(CMAKE_LINKER NAMES lld-link-14 lld-link REQUIRED)
find_program(CMAKE_AR NAMES llvm-lib-14 llvm-lib REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES llvm-rc-14 llvm-rc REQUIRED)
find_program(CMAKE_MT NAMES llvm-mt-14 llvm-mt)
find_program(CMAKE_NM NAMES llvm-nm-14 llvm-nm)
find_program(CMAKE_OBJDUMP NAMES llvm-objdump-14 llvm-objdump)

# Wine's headers and import libraries.  The runtime has no stack-cookie
# support (/GS-).  Its startup code, libwinecrt0, names each program's and
# each DLL's entry point; the compiler's requests for Microsoft's libraries
# (msvcrt.lib, oldnames.lib, ...) are dropped, so that the runtime
# CMAKE_MSVC_RUNTIME_LIBRARY selects reaches the compile lines only.
set(wine_include /usr/include/wine/wine)
set(wine_lib /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
foreach(f IN ITEMS ${wine_include}/msvcrt/stdio.h ${wine_include}/windows/windows.h ${wine_lib}/libucrtbase.a)
    if(NOT EXISTS ${f})
        message(FATAL_ERROR "${f} not found: install Wine's development files (Debian: apt-get install libwine-dev)")
    endif()
endforeach()
set(flags "/GS- -imsvc ${wine_include}/msvcrt -imsvc ${wine_include}/windows")
set(CMAKE_C_FLAGS_INIT "${flags}")
set(CMAKE_CXX_FLAGS_INIT "${flags}")
set(CMAKE_RC_FLAGS_INIT "-I${wine_include}/windows")
# In the linker flags, which CMake's own checks of the compiler use too.
# Every image links the directory of its thread-local data (wine-tls.c),
# which Microsoft's runtime would give it, as an object made here.
set(tls ${CMAKE_BINARY_DIR}/wine-tls.obj)
if(NOT EXISTS ${tls})
    execute_process(COMMAND ${CMAKE_C_COMPILER} --target=${triple} /nologo /c /GS- /Fo${tls}
                            -- ${CMAKE_CURRENT_LIST_DIR}/wine-tls.c COMMAND_ERROR_IS_FATAL ANY)
endif()
set(runtime "${tls} ${wine_lib}/libwinecrt0.a ${wine_lib}/libucrtbase.a ${wine_lib}/libkernel32.a")
set(CMAKE_EXE_LINKER_FLAGS_INIT "/NODEFAULTLIB /ENTRY:mainCRTStartup ${runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "/NODEFAULTLIB /ENTRY:DllMainCRTStartup ${runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${CMAKE_SHARED_LINKER_FLAGS_INIT}")
# Nor Windows' own libraries, which Wine names as above.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "Libraries linked by default with all C applications.")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "Libraries linked by default with all C++ applications.")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One prefix serves a build and the outside projects its tests build.
if(NOT OPTSCAN_WINEPREFIX)
    set(OPTSCAN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
endif()
# The programs need no DLL but the runtime's, which Wine has, and the
# library's, which lies beside them.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${OPTSCAN_WINEPREFIX} ${CMAKE_BINARY_DIR}/bin)
