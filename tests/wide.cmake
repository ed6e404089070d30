# SPDX-License-Identifier: MIT
# The wide program (wide_main.c) as a process, under a name of Cyrillic
# and CJK characters: wmain on Windows (MinGW-w64's -municode, MSVC's
# entry), main elsewhere, in a UTF-8 locale.  Its standard output and the
# bytes of its standard error, redirected and so UTF-8, are checked whole:
# accented, Cyrillic and CJK names and letters, an argument that the
# look-ahead takes past an option, a letter beyond the BMP, and the
# program's own name heading the diagnostics.  On Windows it also writes
# a line to a console and reads it back, where Wine gives it one.
add_executable(wide_main wide_main.c)
target_link_libraries(wide_main PRIVATE optscan::optscan)
target_compile_options(wide_main PRIVATE ${OPTSCAN_WARNINGS})
set_target_properties(wide_main PROPERTIES OUTPUT_NAME "широкий-名" C_STANDARD 11 C_STANDARD_REQUIRED ON
                                           C_EXTENSIONS OFF)
if(MINGW)
    target_compile_options(wide_main PRIVATE -municode)
    target_link_options(wide_main PRIVATE -municode)
elseif(MSVC)
    target_link_options(wide_main PRIVATE /ENTRY:wmainCRTStartup)
endif()

if(WIN32)
    set(nl "\r\n")
else()
    set(nl "\n")
endif()
set(wide_args --größe=7 -ö --名前 -x 値 -жфайл -𝄞 -й --цве --grösse операнд)
set(wide_out "")
foreach(line IN ITEMS "-g 7" "-ö" "-n 値" "-x" "-ж файл" "-𝄞" "? й" "-c" "?" "operand операнд")
    string(APPEND wide_out "${line}${nl}")
endforeach()
set(wide_err "@PROG@: invalid option -- й${nl}@PROG@: unknown option '--grösse'; did you mean '--größe'?${nl}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/wide_main.out "${wide_out}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/wide_main.err "${wide_err}")
set(wide_wine_path OFF)
if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine-run")
    set(wide_wine_path ON)
endif()
add_test(NAME wide_main.utf8
         COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:wide_main>
                 "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" "-DARGS=${wide_args}"
                 -DOUT=${CMAKE_CURRENT_BINARY_DIR}/wide_main.out -DERR=${CMAKE_CURRENT_BINARY_DIR}/wide_main.err
                 -DSTATUS=0 -DWINE_PATH=${wide_wine_path} -P ${CMAKE_CURRENT_LIST_DIR}/exact-output.cmake)
# Where the C library has no UTF-8 locale (one of another byte order under
# an emulator), the program says so, and the test is skipped.
set_tests_properties(wide_main.utf8 PROPERTIES SKIP_REGULAR_EXPRESSION "got: +\\[skipped: ")
if(WIN32)
    find_program(OPTSCAN_SCRIPT script)
    if(OPTSCAN_SCRIPT AND wide_wine_path)
        add_test(NAME wide_main.console
                 COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${CMAKE_COMMAND} -DSCRIPT=${OPTSCAN_SCRIPT}
                         "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DPROGRAM=$<TARGET_FILE:wide_main>
                         -P ${CMAKE_CURRENT_LIST_DIR}/console-output.cmake)
        # The same from a directory whose path is over 120 characters, as
        # a deep build tree's is; short enough that the program's path
        # stays within Windows' 260.
        string(LENGTH "${CMAKE_CURRENT_BINARY_DIR}" n)
        math(EXPR n "150 - ${n}")
        set(deep ${CMAKE_CURRENT_BINARY_DIR}/wide_main_deep)
        if(n GREATER 0)
            string(REPEAT "d" ${n} pad)
            string(APPEND deep /${pad})
        endif()
        add_test(NAME wide_main.console.deep
                 COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${CMAKE_COMMAND} -DSCRIPT=${OPTSCAN_SCRIPT}
                         "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DPROGRAM=$<TARGET_FILE:wide_main>
                         -DDEEP=${deep} "-DDLLS=$<TARGET_RUNTIME_DLLS:wide_main>"
                         -P ${CMAKE_CURRENT_LIST_DIR}/console-output.cmake)
        set_tests_properties(wide_main.console.deep PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
    else()
        add_test(NAME wide_main.console COMMAND ${CMAKE_COMMAND} -E echo
                 "skipped: the console path needs Wine and a terminal to give it (util-linux's script), not found")
    endif()
    set_tests_properties(wide_main.console PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
endif()

# Everything the library writes, to a stream in each translation mode: to
# a file, byte for byte, and to a console, as the terminal behind Wine's
# shows it (a character beyond the BMP as Wine 8 shows one, two U+FFFD).
if(WIN32)
    add_executable(stream_modes stream_modes.c)
    target_link_libraries(stream_modes PRIVATE optscan::optscan)
    target_compile_options(stream_modes PRIVATE ${OPTSCAN_WARNINGS})
    set_target_properties(stream_modes PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
    set(shown_lines "prog: unknown option '--жил名𝄞'prog: unknown option '--жил名𝄞'")
    foreach(stream IN ITEMS out err)
        foreach(mode IN ITEMS text binary u8text)
            add_test(NAME stream.${stream}.${mode}.file
                     COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:stream_modes>
                             "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DSTREAM=${stream} -DMODE=${mode}
                             -DWORK=${CMAKE_CURRENT_BINARY_DIR}/stream_${stream}_${mode}
                             -P ${CMAKE_CURRENT_LIST_DIR}/stream-output.cmake)
            set_tests_properties(stream.${stream}.${mode}.file PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
        endforeach()
        foreach(mode IN ITEMS text binary u8text u16text wtext)
            if(OPTSCAN_SCRIPT AND wide_wine_path)
                add_test(NAME stream.${stream}.${mode}.console
                         COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${CMAKE_COMMAND} -DSCRIPT=${OPTSCAN_SCRIPT}
                                 "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DPROGRAM=$<TARGET_FILE:stream_modes>
                                 "-DARGS=${stream};${mode};console" "-DLINE=${shown_lines}  -f, --файл=名  ж 名 𝄞"
                                 -P ${CMAKE_CURRENT_LIST_DIR}/console-output.cmake)
            else()
                add_test(NAME stream.${stream}.${mode}.console COMMAND ${CMAKE_COMMAND} -E echo
                         "skipped: the console path needs Wine and a terminal to give it (util-linux's script), not found")
            endif()
            set_tests_properties(stream.${stream}.${mode}.console PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
        endforeach()
    endforeach()
endif()

# The guide's wmain example (doc/wide.md), built as a wide program of its
# own on Windows and run with the command line the guide gives after it:
# its standard output must be the lines the guide shows.
if(WIN32)
    file(READ ${PROJECT_SOURCE_DIR}/doc/wide.md readme_text)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/wide.md)
    string(FIND "${readme_text}" "int wmain(" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "doc/wide.md: no wmain example")
    endif()
    string(SUBSTRING "${readme_text}" 0 ${at} before)
    string(FIND "${before}" "```c\n" start REVERSE)
    math(EXPR start "${start} + 5")
    string(SUBSTRING "${readme_text}" ${start} -1 rest)
    string(FIND "${rest}" "```" end)
    string(SUBSTRING "${rest}" 0 ${end} code)
    string(SUBSTRING "${rest}" ${end} -1 rest)
    string(REGEX MATCH "```\n> prog ([^\n]*)\n([^`]*)```" shown "${rest}")
    if(NOT shown)
        message(FATAL_ERROR "doc/wide.md: no \"> prog ...\" output after the wmain example")
    endif()
    separate_arguments(readme_args UNIX_COMMAND "${CMAKE_MATCH_1}")
    string(REPLACE "\n" "${nl}" readme_out "${CMAKE_MATCH_2}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/readme_wmain.c "${code}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/readme_wmain.out "${readme_out}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/readme_wmain.err "")
    add_executable(readme_wmain ${CMAKE_CURRENT_BINARY_DIR}/readme_wmain.c)
    target_link_libraries(readme_wmain PRIVATE optscan::optscan)
    set_target_properties(readme_wmain PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
    if(MINGW)
        target_link_options(readme_wmain PRIVATE -municode)
    elseif(MSVC)
        target_link_options(readme_wmain PRIVATE /ENTRY:wmainCRTStartup)
    endif()
    add_test(NAME docs.wmain_example
             COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:readme_wmain>
                     "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" "-DARGS=${readme_args}"
                     -DOUT=${CMAKE_CURRENT_BINARY_DIR}/readme_wmain.out
                     -DERR=${CMAKE_CURRENT_BINARY_DIR}/readme_wmain.err -DSTATUS=0 -DWINE_PATH=${wide_wine_path}
                     -P ${CMAKE_CURRENT_LIST_DIR}/exact-output.cmake)
endif()
