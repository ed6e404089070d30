# SPDX-License-Identifier: MIT
# The suite where the C runtime comes without a C++ library (the msvc
# presets: clang-cl against Wine's runtime).  GoogleTest and the C++ tests
# need one; what runs are the C programs, each as C11, C17 and in the
# compiler's default C, the program `test`, and the checks of the build's
# flags and the DLL's imports.  Every test that cannot run here is listed
# as skipped, with the reason.
enable_language(C)
find_package(Threads)
set(c_standards 11 17 default)
set(wine_path OFF)
if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine-run")
    set(wine_path ON)
endif()

function(skipped name reason)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: ${reason}")
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
endfunction()
set(no_cxx "the C runtime has no C++ library, which GoogleTest and the C++ programs need")
skipped(googletest_suite "${no_cxx}: the scanner's, the objects' and the program's GoogleTest tests")
skipped(consumer.cxx "${no_cxx}: scan.cpp, feature.cpp, own_getopt.cpp and the C++ header checks")
skipped(consumer.pkg_config "the runtime's programs are linked by lld-link, not by a compiler that reads pkg-config's flags")
skipped(consumer.meson "Meson's own MSVC builds need cl, not clang-cl against Wine's runtime")
skipped(header.checks "the header's matrix drives a compiler by GCC's options; every C program below compiles the header under /W4 /WX, beside <unistd.h> in either order")

# c_program(NAME SOURCE [DEFINITIONS...]): the program once per standard,
# as NAME.c11, NAME.c17 and NAME.cdefault, each a test that must exit 0.
function(c_program name source)
    foreach(std IN LISTS c_standards)
        set(target ${name}.c${std})
        add_executable(${target} ${source})
        target_link_libraries(${target} PRIVATE optscan::optscan Threads::Threads)
        target_compile_options(${target} PRIVATE ${OPTSCAN_WARNINGS})
        target_compile_definitions(${target} PRIVATE ${ARGN})
        if(NOT std STREQUAL "default")
            set_target_properties(${target} PROPERTIES C_STANDARD ${std} C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
        endif()
        add_test(NAME ${target} COMMAND ${target})
    endforeach()
endfunction()

c_program(c_state_test c_state_test.c)
c_program(c_lines_test c_lines_test.c)
c_program(consumer.scan consumers/scan.c)
c_program(consumer.state consumers/state.c)
c_program(consumer.version consumers/version.c OPTSCAN_EXPECTED_VERSION="${PROJECT_VERSION}")
include(${CMAKE_CURRENT_LIST_DIR}/wide.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/consumers/outside-c.cmake)
foreach(feature IN ITEMS none _POSIX_C_SOURCE=200809L _XOPEN_SOURCE=700 _DEFAULT_SOURCE)
    foreach(order IN ITEMS ours_first system_first)
        string(REGEX REPLACE "=.*" "" macro ${feature})
        string(TOLOWER "feature.${macro}.${order}" name)
        string(REPLACE "._" "." name ${name})
        set(defs "")
        if(NOT feature STREQUAL "none")
            list(APPEND defs ${feature})
        endif()
        if(order STREQUAL "system_first")
            list(APPEND defs SYSTEM_FIRST)
        endif()
        c_program(${name} consumers/feature.c ${defs})
    endforeach()
endforeach()

# The C programs of the README and the guides, and the README's first
# example with its exact output.
set(DOCS_CXX OFF)
include(${CMAKE_CURRENT_LIST_DIR}/docs.cmake)

# The program `test` as a process, by the GoogleTest driver of every other
# target: built for Windows by MinGW-w64, which has a C++ library, it starts
# this build's program under Wine through the Windows API.
find_program(OPTSCAN_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(OPTSCAN_MINGW_CXX AND EXISTS /usr/src/googletest/CMakeLists.txt)
    add_test(NAME driver_test.mingw
             COMMAND ${CMAKE_CTEST_COMMAND} --build-and-test ${CMAKE_CURRENT_SOURCE_DIR}/host-driver
                     ${CMAKE_CURRENT_BINARY_DIR}/host-driver --build-generator ${CMAKE_GENERATOR}
                     --build-options -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/mingw.cmake
                     -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DOPTSCAN_WINEPREFIX=${OPTSCAN_WINEPREFIX}
                     -DOPTSCAN_TESTS_DIR=${CMAKE_CURRENT_SOURCE_DIR} -DOPTSCAN_DRIVER=$<TARGET_FILE:optscan-demo>
                     -DOPTSCAN_DRIVER_SEMIHOSTING=OFF
                     --test-command ${CMAKE_CTEST_COMMAND} --output-on-failure -j4)
else()
    skipped(driver_test.mingw "the program's process test is built by MinGW-w64 (g++-mingw-w64-x86-64-posix, googletest), not installed")
endif()

# The library's compile lines in MSVC's spelling, with the runtime that
# CMAKE_MSVC_RUNTIME_LIBRARY asks for.
if(MSVC)
    add_test(NAME msvc.flags
             COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DTOOLCHAIN=${CMAKE_TOOLCHAIN_FILE}
                     -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/msvc_flags -P ${CMAKE_CURRENT_SOURCE_DIR}/msvc-flags.cmake)
endif()

# The static library leaves the choice of C runtime to the program.
if(MSVC AND OPTSCAN_TYPE STREQUAL "STATIC_LIBRARY")
    if(CMAKE_OBJDUMP)
        add_test(NAME msvc.static_names_no_runtime
                 COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DLIBRARY=$<TARGET_FILE:optscan>
                         -P ${CMAKE_CURRENT_SOURCE_DIR}/runtime-directives.cmake)
    else()
        skipped(msvc.static_names_no_runtime "the objects' directives are read by llvm-objdump (llvm-14), not found")
    endif()
endif()

# A program on the DLL imports its variables as well as its functions.
if(OPTSCAN_TYPE STREQUAL "SHARED_LIBRARY")
    add_test(NAME dll.imports
             COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:consumer.scan.c11>
                     -DDLL=$<TARGET_FILE_NAME:optscan> "-DNAMES=getopt;optarg;optind;opterr;optopt"
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/dll-imports.cmake)
endif()

# The library copied into another tree and built with plain cl commands.
if(MSVC)
    add_test(NAME consumer.vendored
             COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/vendored
                     -DCL=${CMAKE_C_COMPILER} "-DFLAGS=${CMAKE_C_FLAGS}" -DLINKER=${CMAKE_LINKER}
                     "-DLINK_FLAGS=${CMAKE_EXE_LINKER_FLAGS}" "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/vendor-cl.cmake)
endif()
