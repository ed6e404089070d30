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
set(CMAKE_C_FLAGS_INIT "-mthumb -march=armv7-a -mfloat-abi=soft")
set(CMAKE_CXX_FLAGS_INIT "-mthumb -march=armv7-a -mfloat-abi=soft")
set(CMAKE_EXE_LINKER_FLAGS_INIT "--specs=rdimon.specs")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
