# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Builds the Meson project in this directory's meson/ in WORK_DIR, with the
# library's source tree SOURCE_DIR as its subproject, and runs its tests.
# CROSS, when given, is a MinGW-w64 triple: the build goes through a Meson
# cross file for it, and the programs run under Wine through WINE_RUN (in
# the prefix WINEPREFIX).  Says "skipped" without meson, ninja or the
# cross compiler.  SHARED ON builds the library shared, and then LIST,
# NM and GLIBC check its exports (tests/abi/exports.cmake).  Meson must
# report no deprecated feature, and the project's install must hold its
# own program and nothing of the subproject's but a shared library (its
# file and links), and the program must start from there.  The parent's
# own -Ddefault_library=shared must leave the subproject static.
find_program(MESON meson)
find_program(NINJA NAMES ninja ninja-build)
if(NOT MESON OR NOT NINJA)
    message("skipped: meson or ninja not found (Debian: meson, ninja-build)")
    return()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${CMAKE_CURRENT_LIST_DIR}/meson/meson.build DESTINATION ${WORK_DIR}/project/meson)
foreach(source IN ITEMS scan.c state.c scan.cpp version.c)
    file(COPY ${CMAKE_CURRENT_LIST_DIR}/${source} DESTINATION ${WORK_DIR}/project)
endforeach()
file(MAKE_DIRECTORY ${WORK_DIR}/project/meson/subprojects)
file(CREATE_LINK ${SOURCE_DIR} ${WORK_DIR}/project/meson/subprojects/optscan SYMBOLIC)

set(setup ${MESON} setup ${WORK_DIR}/build ${WORK_DIR}/project/meson)
if(CROSS)
    find_program(CROSS_CXX ${CROSS}-g++-posix)
    if(NOT CROSS_CXX)
        message("skipped: ${CROSS}-g++-posix not found")
        return()
    endif()
    execute_process(COMMAND ${CROSS_CXX} -print-file-name=libstdc++-6.dll OUTPUT_VARIABLE runtime
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(runtime_dir ${runtime} DIRECTORY)
    file(WRITE ${WORK_DIR}/cross.ini "[binaries]
c = '${CROSS}-gcc-posix'
cpp = '${CROSS}-g++-posix'
ar = '${CROSS}-ar'
strip = '${CROSS}-strip'
windres = '${CROSS}-windres'
exe_wrapper = ['${WINE_RUN}', '${WINEPREFIX}', '${runtime_dir}:/usr/${CROSS}/lib']

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
")
    list(APPEND setup --cross-file ${WORK_DIR}/cross.ini)
endif()
if(SHARED)
    list(APPEND setup -Doptscan:default_library=shared)
    # Under a sanitizer the shared library leaves the runtime's symbols to
    # the program, which Meson's default -Wl,--no-undefined refuses.
    if("$ENV{CXXFLAGS}" MATCHES "-fsanitize=")
        list(APPEND setup -Db_lundef=false)
    endif()
endif()
foreach(step IN ITEMS setup compile test install)
    if(step STREQUAL "setup")
        set(command ${setup})
    elseif(step STREQUAL "compile")
        set(command ${MESON} compile -C ${WORK_DIR}/build)
    elseif(step STREQUAL "test")
        set(command ${MESON} test -C ${WORK_DIR}/build --print-errorlogs)
    else()
        set(command ${MESON} install -C ${WORK_DIR}/build --destdir ${WORK_DIR}/destdir)
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    message("${out}")
    list(JOIN command " " shown)
    if(NOT rc EQUAL 0)
        set(failed "${shown}: ${rc}")
        break()
    endif()
    string(TOLOWER "${out}" lower)
    if(lower MATCHES "deprecat")
        set(failed "${shown}: Meson reports a deprecated feature")
        break()
    endif()
endforeach()
# The Wine server that the programs shared (see wine-run) ends with them.
if(CROSS)
    execute_process(COMMAND ${WINE_RUN} ${WINEPREFIX} --stop)
endif()
if(failed)
    message(FATAL_ERROR "${failed}")
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${WORK_DIR}/destdir ${WORK_DIR}/destdir/*)
if(SHARED)
    list(GET installed 0 program)
    list(GET installed -1 library)
    get_filename_component(libdir "${library}" DIRECTORY)
    string(REGEX REPLACE "[.][0-9]+[.][0-9]+$" "" soname "${library}")
    if(NOT program MATCHES "/bin/scan_c$" OR NOT soname MATCHES "/liboptscan[.]so[.]1$" OR
       NOT installed STREQUAL "${program};${libdir}/liboptscan.so;${soname};${library}")
        message(FATAL_ERROR "the project's install holds ${installed}, not its program scan_c and the shared library")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${WORK_DIR}/destdir/${program}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the installed ${program} does not start: ${rc}\n${out}")
    endif()
    # The parent's default_library is its own: the subproject's stays static.
    execute_process(COMMAND ${MESON} setup ${WORK_DIR}/parent_shared ${WORK_DIR}/project/meson -Ddefault_library=shared
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${MESON} introspect ${WORK_DIR}/parent_shared --targets OUTPUT_VARIABLE targets
                    COMMAND_ERROR_IS_FATAL ANY)
    string(JSON n LENGTH "${targets}")
    math(EXPR last "${n} - 1")
    set(type "")
    foreach(i RANGE ${last})
        string(JSON name GET "${targets}" ${i} name)
        if(name STREQUAL "optscan")
            string(JSON type GET "${targets}" ${i} type)
        endif()
    endforeach()
    if(NOT type STREQUAL "static library")
        message(FATAL_ERROR "with the parent's -Ddefault_library=shared the subproject's library is a ${type}, "
                            "not the static one doc/using.md says")
    endif()
elseif(NOT installed MATCHES "^[^;]*/scan_c(\\.exe)?$")
    message(FATAL_ERROR "the project's install holds ${installed}, not its program scan_c alone")
endif()
# Instrumentation adds names of its own (UBSan's type information).
if(SHARED AND "$ENV{CXXFLAGS}" MATCHES "-fsanitize=")
    message("the exports are not checked under a sanitizer")
elseif(SHARED)
    file(GLOB library ${WORK_DIR}/build/subprojects/optscan/liboptscan.so.*.*.*)
    execute_process(COMMAND ${CMAKE_COMMAND} -DNM=${NM} -DLIBRARY=${library} -DTYPE=SHARED_LIBRARY -DGLIBC=${GLIBC}
                            -DLIST=${LIST} -P ${CMAKE_CURRENT_LIST_DIR}/../abi/exports.cmake
                    COMMAND_ERROR_IS_FATAL ANY)
endif()
