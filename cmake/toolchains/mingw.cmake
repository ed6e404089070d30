# SPDX-License-Identifier: MIT
# x86_64 Windows with MinGW-w64 GCC (posix threads), the programs run under
# Wine in a prefix of the build's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(suffix -posix)
include(${CMAKE_CURRENT_LIST_DIR}/gnu-cross.cmake)
set(CMAKE_RC_COMPILER ${triple}-windres)

# The C++ runtime DLLs of the toolchain, for Wine's search path.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(runtime_dir "${libstdcxx}" DIRECTORY)
# One prefix serves a build and the outside projects its tests build.
if(NOT OPTSCAN_WINEPREFIX)
    set(OPTSCAN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${OPTSCAN_WINEPREFIX}
                                  ${runtime_dir}:/usr/${triple}/lib)
