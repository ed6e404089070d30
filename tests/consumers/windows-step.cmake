# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# One step of "Windows, from install to a running program" (doc/windows.md),
# taken with the commands and the files the guides give (its table, its
# CMakeLists.txt, its command lines, its examples as the programs), for the
# build BUILD_DIR of the source tree SOURCE_DIR:
#   install       installs BUILD_DIR into PREFIX; what landed where must be
#                 the guide's table, and no other library file
#   find_package  configures and builds the guide's project in WORK_DIR
#                 by the guide's lines, with the toolchain file TOOLCHAIN
#                 and optscan_DIR (and,
#                 where the toolchain looks for packages under its root
#                 alone, ROOTED, sees CMAKE_PREFIX_PATH find nothing; else
#                 sees it find the package), and installs it
#   start         where the program starts: beside the DLL, elsewhere only
#                 with PREFIX/bin on Wine's search path, and where the
#                 project installed it; the guide's lines as typed
#   pkg_config    the guide's pkg-config lines, run by sh
#   manifest      the guide's UTF-8 manifest and its resource script in a
#                 plain main program: its Cyrillic argument arrives whole,
#                 as it does not without them
#   command_line  the guide's command lines for app.c, without CMake
#   wmain         the guide's wmain example, by its CMake lines and its
#                 command lines, run with the command line it shows
# ABI is mingw or msvc, KIND static or shared.  CC compiles; for msvc
# C_FLAGS and LINKER, LINK_FLAGS are the toolchain's part of `cl` and
# `link` (Wine's headers and runtime in place of Microsoft's).  Programs
# run by WINE_RUN in the Wine prefix WINEPREFIX.
# The README, for its first example, and the guides of Windows and of wide
# command lines, read as one text.
set(readme_file "${SOURCE_DIR}/README.md, doc/windows.md and doc/wide.md")
set(readme "")
foreach(doc IN ITEMS README.md doc/windows.md doc/wide.md)
    file(READ ${SOURCE_DIR}/${doc} text)
    string(APPEND readme "${text}\n")
endforeach()
set(ENV{LC_ALL} C.UTF-8) # the wide example's elements reach Wine as UTF-8

include(${CMAKE_CURRENT_LIST_DIR}/readme-block.cmake)

# The guides' command lines for SOURCE (app or prog), as lists of words
# with the prefix put in, one list per command in OUT (a list of their
# names, cmd_1 ... in the caller's scope): for this KIND (the guide's are
# for the DLL; for the static library without OPTSCAN_DLL and with MSVC's
# optscan-static.lib, as it says) and with the toolchain's part added.
function(readme_commands source out)
    string(REGEX MATCHALL "\n(x86_64-w64-mingw32-gcc|cl|link) [^\n]*PREFIX[^\n]*" lines "${readme}")
    set(names "")
    set(n 0)
    separate_arguments(c_flags NATIVE_COMMAND "${C_FLAGS}")
    separate_arguments(link_flags NATIVE_COMMAND "${LINK_FLAGS}")
    # The toolchain's options go first, so that the guide's /ENTRY wins; its
    # runtime's libraries after the guide's object, which names the program.
    set(link_options "")
    set(link_libraries "")
    foreach(word IN LISTS link_flags)
        if(EXISTS "${word}")
            list(APPEND link_libraries "${word}")
        else()
            list(APPEND link_options "${word}")
        endif()
    endforeach()
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(NOT line MATCHES " ${source}[.](c|obj)( |$)")
            continue()
        endif()
        if(line MATCHES "^x86_64-w64-mingw32-gcc" AND NOT ABI STREQUAL "mingw")
            continue()
        elseif(line MATCHES "^(cl|link) " AND NOT ABI STREQUAL "msvc")
            continue()
        endif()
        if(KIND STREQUAL "static")
            string(REGEX REPLACE " [-/]DOPTSCAN_DLL" "" line "${line}")
            string(REPLACE "\\optscan.lib" "\\optscan-static.lib" line "${line}")
        endif()
        string(REPLACE "$PREFIX" "${PREFIX}" line "${line}")
        string(REPLACE "%PREFIX%" "${PREFIX}" line "${line}")
        if(ABI STREQUAL "msvc")
            string(REPLACE "\\" "/" line "${line}")
        endif()
        separate_arguments(words UNIX_COMMAND "${line}")
        list(POP_FRONT words tool)
        if(tool STREQUAL "cl")
            set(words ${CC} ${c_flags} ${words})
        elseif(tool STREQUAL "link")
            set(words ${LINKER} ${link_options} ${words} ${link_libraries})
        else()
            set(words ${CC} ${words})
        endif()
        math(EXPR n "${n} + 1")
        set(cmd_${n} "${words}" PARENT_SCOPE)
        list(APPEND names cmd_${n})
    endforeach()
    if(n EQUAL 0)
        message(FATAL_ERROR "${readme_file}: no ${ABI} command line for ${source}.c")
    endif()
    set(${out} "${names}" PARENT_SCOPE)
endfunction()

# Runs the commands NAMES... in DIR; each must succeed.
function(run_commands dir)
    foreach(name IN LISTS ARGN)
        execute_process(COMMAND ${${name}} WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                        ERROR_VARIABLE out)
        if(NOT rc EQUAL 0)
            string(REPLACE ";" " " line "${${name}}")
            message(FATAL_ERROR "${line}: ${rc}\n${out}")
        endif()
    endforeach()
endfunction()

# Runs PROGRAM with the elements ARGS under Wine with DLLDIRS (':'-separated,
# may be empty) on its search path, from WORK_DIR, where no DLL lies; its
# standard output and status must be WANT_OUT and WANT_STATUS ("fails": any
# but 0, and no output at all).
set(problems "")
function(expect_run what program dlldirs want_status want_out)
    execute_process(COMMAND ${WINE_RUN} ${WINEPREFIX} "${dlldirs}" ${program} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(want_status STREQUAL "fails")
        if(rc EQUAL 0 OR NOT out STREQUAL "")
            string(APPEND problems "${what}: started (status ${rc}, output [${out}]), but must not\n")
        endif()
    elseif(NOT rc STREQUAL want_status OR NOT out STREQUAL want_out)
        string(APPEND problems "${what}: status ${rc}, output [${out}] [${err}], want ${want_status} [${want_out}]\n")
    endif()
    set(problems "${problems}" PARENT_SCOPE)
endfunction()

# The README's first example, run as the README says: -o -v out in.  (Its
# lines end in \r\n, which execute_process reads as \n.)
set(app_args -o -v out in)
set(app_out "output out\nverbose\noperand in\n")
set(app_build ${WORK_DIR}/build/app)

if(STEP STREQUAL "install")
    file(REMOVE_RECURSE ${PREFIX})
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} OUTPUT_QUIET
                    COMMAND_ERROR_IS_FATAL ANY)
    string(FIND "${readme}" "\n| Installed | MinGW-w64 | MSVC |\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${readme_file}: no table \"| Installed | MinGW-w64 | MSVC |\"")
    endif()
    string(SUBSTRING "${readme}" ${at} -1 rest)
    string(REGEX MATCH "^\n(\\|[^\n]*\n)+" table "${rest}")
    string(REGEX MATCHALL "\\| [a-z][^\n]*" rows "${table}")
    set(want "")
    set(want_libraries "")
    foreach(row IN LISTS rows)
        string(REGEX MATCH "^\\| ([^|]+) \\| `([^`]+)` \\| `([^`]+)` \\|$" parts "${row}")
        if(NOT parts)
            message(FATAL_ERROR "${readme_file}: a row of the install table not read: ${row}")
        endif()
        set(label "${CMAKE_MATCH_1}")
        if(ABI STREQUAL "mingw")
            set(file "${CMAKE_MATCH_2}")
        else()
            set(file "${CMAKE_MATCH_3}")
        endif()
        if(label MATCHES "^(the DLL|its import library)$")
            if(KIND STREQUAL "static")
                continue()
            endif()
            list(APPEND want_libraries ${file})
        elseif(label STREQUAL "the static library")
            if(KIND STREQUAL "shared")
                continue()
            endif()
            list(APPEND want_libraries ${file})
        endif()
        list(APPEND want ${file})
    endforeach()
    foreach(f IN LISTS want)
        if(NOT EXISTS ${PREFIX}/${f})
            string(APPEND problems "missing: ${f}\n")
        endif()
    endforeach()
    # Nothing else of a library's in bin and lib, such as the one kind's
    # import library in the place of the other's archive.
    file(GLOB libraries RELATIVE ${PREFIX} ${PREFIX}/bin/* ${PREFIX}/lib/*.a ${PREFIX}/lib/*.lib ${PREFIX}/lib/*.dll)
    list(SORT libraries)
    list(SORT want_libraries)
    if(NOT libraries STREQUAL want_libraries)
        string(APPEND problems "library files: ${libraries}, want ${want_libraries}\n")
    endif()

elseif(STEP STREQUAL "find_package")
    set(app ${WORK_DIR}/app)
    file(REMOVE_RECURSE ${app} ${WORK_DIR}/build)
    readme_block(cmake "find_package(optscan" project)
    readme_block(cmake "add_executable(prog" wide)
    file(WRITE ${app}/CMakeLists.txt "${project}${wide}")
    readme_block(c "#include" app_c) # the README's first example
    file(WRITE ${app}/app.c "${app_c}")
    readme_block(c "int wmain(" prog_c)
    file(WRITE ${app}/prog.c "${prog_c}")
    set(configure ${CMAKE_COMMAND} -S ${app} -G ${GENERATOR} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
    execute_process(COMMAND ${configure} -B ${WORK_DIR}/build/prefix_path -DCMAKE_PREFIX_PATH=${PREFIX}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(ROOTED)
        string(REPLACE " " "[ \n]+" words "Could not find a package configuration file provided by \"optscan\"")
        if(rc EQUAL 0 OR NOT out MATCHES "${words}")
            string(APPEND problems "CMAKE_PREFIX_PATH under a rooted toolchain: status ${rc}, not the guide's "
                                   "message:\n${out}\n")
        endif()
    elseif(NOT rc EQUAL 0)
        string(APPEND problems "CMAKE_PREFIX_PATH under a toolchain without a root: status ${rc}:\n${out}\n")
    endif()
    # The guide's configure and build lines as typed, in WORK_DIR, where its
    # app and build/app are this step's: the tree it names at $PWD/optscan
    # is SOURCE_DIR (its toolchain file this build's), $PREFIX is PREFIX.
    readme_block(sh "-Doptscan_DIR" typed)
    string(REPLACE "\\\n" " " typed "${typed}")
    string(REPLACE "$PWD/optscan/cmake/toolchains/mingw.cmake" "${TOOLCHAIN}" typed "${typed}")
    string(REPLACE "$PREFIX" "${PREFIX}" typed "${typed}")
    string(REGEX MATCHALL "[^\n]+" typed "${typed}")
    foreach(line IN LISTS typed)
        separate_arguments(words UNIX_COMMAND "${line}")
        list(POP_FRONT words tool)
        if(NOT tool STREQUAL "cmake")
            message(FATAL_ERROR "${readme_file}: the project's commands run ${tool}, not cmake: ${line}")
        endif()
        list(GET words 0 first)
        if(first STREQUAL "-S")
            list(APPEND words -G ${GENERATOR})
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} ${words} WORKING_DIRECTORY ${WORK_DIR}
                        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "${line}: ${rc}\n${out}")
        endif()
    endforeach()
    if(NOT EXISTS ${app_build}/CMakeCache.txt)
        message(FATAL_ERROR "${readme_file}: the project's commands configure no build/app")
    endif()
    file(REMOVE_RECURSE ${WORK_DIR}/app_prefix)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${app_build} --prefix ${WORK_DIR}/app_prefix
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "installing: ${rc}\n${out}")
    endif()

elseif(STEP STREQUAL "start")
    # `wine build/app/app.exe`, a DLL beside it.
    expect_run("in its build directory" ${app_build}/app.exe "" 0 "${app_out}" ${app_args})
    set(elsewhere ${WORK_DIR}/elsewhere)
    file(REMOVE_RECURSE ${elsewhere})
    file(COPY ${app_build}/app.exe DESTINATION ${elsewhere})
    if(KIND STREQUAL "shared")
        expect_run("without the DLL" ${elsewhere}/app.exe "" fails "" ${app_args})
    else()
        file(GLOB dlls ${app_build}/*.dll)
        if(dlls)
            string(APPEND problems "a DLL beside a program on the static library: ${dlls}\n")
        endif()
        expect_run("on the static library, alone" ${elsewhere}/app.exe "" 0 "${app_out}" ${app_args})
    endif()
    # `WINEPATH="$PREFIX/bin" wine elsewhere/app.exe`
    expect_run("with PREFIX/bin on WINEPATH" ${elsewhere}/app.exe ${PREFIX}/bin 0 "${app_out}" ${app_args})
    # Installed by the project: the DLL beside it, where there is one.
    expect_run("installed by the project" ${WORK_DIR}/app_prefix/bin/app.exe "" 0 "${app_out}" ${app_args})
    # The guide's lines as typed, in WORK_DIR, where its build/app and
    # elsewhere are this step's; wine is WINE_RUN, WINEPATH its DLL path.
    readme_block(sh "wine build/app/app.exe" typed)
    string(REGEX MATCHALL "[^\n]+" typed "${typed}")
    foreach(line IN LISTS typed)
        if(NOT line MATCHES "^(WINEPATH=\"[$]PREFIX/bin\" )?wine ([^ ]+) ([^#]*[^ #]) +#")
            message(FATAL_ERROR "${readme_file}: a line to start the program not read: ${line}")
        endif()
        set(dlldirs "")
        if(CMAKE_MATCH_1)
            set(dlldirs ${PREFIX}/bin)
        endif()
        set(program ${WORK_DIR}/${CMAKE_MATCH_2})
        separate_arguments(args UNIX_COMMAND "${CMAKE_MATCH_3}")
        expect_run("the guide's line ${line}" ${program} "${dlldirs}" 0 "${app_out}" ${args})
    endforeach()

elseif(STEP STREQUAL "command_line")
    set(dir ${WORK_DIR}/command_line)
    file(REMOVE_RECURSE ${dir})
    readme_block(c "#include" app_c)
    file(WRITE ${dir}/app.c "${app_c}")
    readme_commands(app commands)
    run_commands(${dir} ${commands})
    expect_run("built by the guide's command lines" ${dir}/app.exe ${PREFIX}/bin 0 "${app_out}" ${app_args})
    # MSVC's linker, without OPTSCAN_DLL, does not find the DLL's variables.
    if(ABI STREQUAL "msvc" AND KIND STREQUAL "shared")
        foreach(name IN LISTS commands)
            list(FILTER ${name} EXCLUDE REGEX "^/DOPTSCAN_DLL$")
            list(GET ${name} 0 tool)
            if(tool STREQUAL LINKER)
                set(link_name ${name})
            endif()
        endforeach()
        list(REMOVE_ITEM commands ${link_name})
        run_commands(${dir} ${commands})
        execute_process(COMMAND ${${link_name}} WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                        ERROR_VARIABLE out)
        if(rc EQUAL 0 OR NOT out MATCHES "undefined symbol: optind")
            string(APPEND problems "linked without OPTSCAN_DLL: status ${rc}, not \"undefined symbol: optind\":\n${out}\n")
        endif()
    endif()

elseif(STEP STREQUAL "wmain")
    readme_block(c "int wmain(" prog_c)
    string(FIND "${readme}" "int wmain(" at)
    string(SUBSTRING "${readme}" ${at} -1 rest)
    if(NOT rest MATCHES "```\n> prog ([^\n]*)\n([^`]*)```")
        message(FATAL_ERROR "${readme_file}: no \"> prog ...\" output after the wmain example")
    endif()
    separate_arguments(prog_args UNIX_COMMAND "${CMAKE_MATCH_1}")
    set(prog_out "${CMAKE_MATCH_2}")
    expect_run("by the guide's CMake lines" ${app_build}/prog.exe ${PREFIX}/bin 0 "${prog_out}" ${prog_args})
    set(dir ${WORK_DIR}/wmain)
    file(REMOVE_RECURSE ${dir})
    file(WRITE ${dir}/prog.c "${prog_c}")
    readme_commands(prog commands)
    run_commands(${dir} ${commands})
    expect_run("by the guide's command lines" ${dir}/prog.exe ${PREFIX}/bin 0 "${prog_out}" ${prog_args})

elseif(STEP STREQUAL "pkg_config")
    # The guide's lines, each run by sh as typed, MinGW-w64's compiler the
    # build's; the static library's line where the static library is
    # installed, and the DLL's pkgconf line for MSVC's words.
    set(dir ${WORK_DIR}/pkg_config)
    file(REMOVE_RECURSE ${dir})
    readme_block(c "#include" app_c)
    file(WRITE ${dir}/app.c "${app_c}")
    readme_block(sh "PKG_CONFIG_PATH" block)
    string(REGEX MATCHALL "[^\n]+" lines "${block}")
    list(POP_FRONT lines export)
    foreach(line IN LISTS lines)
        if(line MATCHES "^x86_64-w64-mingw32-gcc" AND NOT ABI STREQUAL "mingw")
            continue()
        elseif(line MATCHES "optscan-static" AND NOT KIND STREQUAL "static")
            continue()
        elseif(line MATCHES "--msvc-syntax" AND NOT ABI STREQUAL "msvc")
            continue()
        endif()
        string(REPLACE "x86_64-w64-mingw32-gcc" "${CC}" line "${line}")
        execute_process(COMMAND sh -ec "PREFIX='${PREFIX}'\n${export}\n${line}" WORKING_DIRECTORY ${dir}
                        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if(NOT rc EQUAL 0)
            string(APPEND problems "${line}: status ${rc}\n${out}${err}\n")
        elseif(line MATCHES "--msvc-syntax" AND NOT out MATCHES "^/I[^ ]+ /libpath:[^ ]+ optscan-static[.]lib")
            if(KIND STREQUAL "static" OR NOT out MATCHES "^/I[^ ]+ /DOPTSCAN_DLL /libpath:[^ ]+ optscan[.]lib")
                string(APPEND problems "${line}: [${out}]\n")
            endif()
        endif()
    endforeach()
    if(ABI STREQUAL "mingw")
        expect_run("built by pkg-config's flags" ${dir}/app.exe ${PREFIX}/bin 0 "${app_out}" ${app_args})
        if(KIND STREQUAL "static")
            expect_run("built by optscan-static's flags" ${dir}/app-static.exe "" 0 "${app_out}" ${app_args})
        endif()
    endif()

elseif(STEP STREQUAL "manifest")
    # The same program with and without the guide's two files; Wine's
    # ANSI code page for C.UTF-8 has no Cyrillic.
    set(dir ${WORK_DIR}/manifest)
    file(REMOVE_RECURSE ${dir})
    readme_block(c "#include" app_c)
    file(WRITE ${dir}/app.c "${app_c}")
    readme_block(xml "activeCodePage" manifest)
    file(WRITE ${dir}/utf8.manifest "${manifest}")
    readme_block(rc "utf8.manifest" rc)
    file(WRITE ${dir}/utf8.rc "${rc}")
    readme_block(cmake "utf8.manifest" sources)
    file(WRITE ${dir}/CMakeLists.txt "cmake_minimum_required(VERSION 3.21)
project(app C)
find_package(optscan CONFIG REQUIRED)
add_executable(app app.c)
add_executable(plain app.c)
target_link_libraries(app PRIVATE optscan::optscan)
target_link_libraries(plain PRIVATE optscan::optscan)
${sources}")
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build -G ${GENERATOR} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
                            -Doptscan_DIR=${PREFIX}/lib/cmake/optscan
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(rc EQUAL 0)
        execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}/build RESULT_VARIABLE rc OUTPUT_VARIABLE out
                        ERROR_VARIABLE out)
    endif()
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "building with the manifest: ${rc}\n${out}")
    endif()
    expect_run("with the manifest" ${dir}/build/app.exe ${PREFIX}/bin 0 "verbose\noperand файл\n" -v файл)
    expect_run("without it" ${dir}/build/plain.exe ${PREFIX}/bin 0 "verbose\noperand ????\n" -v файл)

else()
    message(FATAL_ERROR "no step ${STEP}")
endif()

if(problems)
    message(FATAL_ERROR "${STEP} (${ABI}, ${KIND}):\n${problems}")
endif()
