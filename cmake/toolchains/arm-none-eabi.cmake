# SPDX-License-Identifier: MIT
# Bare-metal 32-bit Arm with newlib, A-profile Thumb-2 code (which has the
# atomic instructions the C++ library needs), programs linked for semihosting and run under qemu-user, which
# passes argv, standard output and standard error through and gives no
# environment.  No operating system: no processes, threads or shared
# libraries.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(triple arm-none-eabi)
include(${CMAKE_CURRENT_LIST_DIR}/gnu-cross.cmake)
set(CMAKE_FIND_ROOT_PATH /usr/lib/${triple})
set(arch "-mthumb -march=armv7-a -mfloat-abi=soft")
set(CMAKE_C_FLAGS_INIT ${arch})
set(CMAKE_CXX_FLAGS_INIT ${arch})
# Every program links the functions newlib lacks (newlib-stubs.c), as an
# object made here: the outside projects of the tests get it with the
# linker flags.
set(stubs ${CMAKE_BINARY_DIR}/newlib-stubs.o)
if(NOT EXISTS ${stubs})
    separate_arguments(arch_words UNIX_COMMAND "${arch}")
    execute_process(COMMAND ${CMAKE_C_COMPILER} ${arch_words} -Os -c ${CMAKE_CURRENT_LIST_DIR}/newlib-stubs.c -o ${stubs}
                    COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT "--specs=rdimon.specs ${stubs}")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
