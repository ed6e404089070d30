# SPDX-License-Identifier: MIT
# 32-bit x86 Linux (glibc).  The programs run natively: they are linked
# against the cross toolchain's own loader and libraries, so the host needs
# no 32-bit C library of its own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triple i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/gnu-cross.cmake)
set(sysroot_lib /usr/${triple}/lib)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--dynamic-linker=${sysroot_lib}/ld-linux.so.2 -Wl,-rpath,${sysroot_lib}")
