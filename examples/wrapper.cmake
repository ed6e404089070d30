# SPDX-License-Identifier: MIT
# wrapper.c, which passes on what it does not know: started as a process,
# the program it starts (show_args.c) must get exactly the elements the
# wrapper does not know, in their order; and the command line of its guide
# (doc/wrappers.md) must print what the guide shows.  A target without processes (bare
# metal) starts no program.
enable_language(C)
# The guide's excerpt is the program's own text, its indentation one level
# less: a block of lines that stand, in that order, in the body of main.
file(READ ${PROJECT_SOURCE_DIR}/doc/wrappers.md guide_text)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/wrapper.c wrapper_text)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/wrappers.md
                                                               ${CMAKE_CURRENT_SOURCE_DIR}/wrapper.c)
string(REGEX MATCH "\n```c\n([^`]*)```" guide_code "${guide_text}")
if(NOT guide_code)
    message(FATAL_ERROR "doc/wrappers.md: no excerpt of examples/wrapper.c")
endif()
string(REPLACE "\n    " "\n" wrapper_text "${wrapper_text}")
string(FIND "${wrapper_text}" "\n${CMAKE_MATCH_1}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "doc/wrappers.md: the excerpt of examples/wrapper.c differs from the program")
endif()
if(CMAKE_SYSTEM_NAME STREQUAL "Generic")
    add_test(NAME example.wrapper COMMAND ${CMAKE_COMMAND} -E echo "skipped: the target starts no processes")
    set_tests_properties(example.wrapper PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
    return()
endif()
foreach(program IN ITEMS wrapper show_args)
    add_executable(${program} ${CMAKE_CURRENT_SOURCE_DIR}/${program}.c)
    set_target_properties(${program} PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
    target_compile_options(${program} PRIVATE ${OPTSCAN_WARNINGS})
endforeach()
target_link_libraries(wrapper PRIVATE optscan::optscan)
# On Windows both take their command lines as wide characters (wmain).
foreach(program IN ITEMS wrapper show_args)
    if(MINGW)
        target_link_options(${program} PRIVATE -municode)
    elseif(MSVC)
        target_link_options(${program} PRIVATE /ENTRY:wmainCRTStartup)
    endif()
endforeach()

set(exact_output ${PROJECT_SOURCE_DIR}/tests/exact-output.cmake)

# Unknown options, a cluster with the wrapper's n in it behind a letter it
# does not know, which is passed on whole, an abbreviation of its --dry-run,
# "--", and arguments that a Windows command line must quote.
# A backslash never stands in front of a list's ';'.
set(args -v $<TARGET_FILE:show_args> --color=never "two words" -vn --dry "a\\b\"c" -- -y "end\\")
set(out "")
foreach(arg IN ITEMS -v --color=never "two words" -vn --dry "a\\b\"c" -y "end\\")
    string(APPEND out "[${arg}]${nl}")
endforeach()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/wrapper.out "${out}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/wrapper.err "")
if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT wine_path)
    # qemu-user runs the wrapper, but the program the wrapper starts is a
    # program of the target, which the host cannot start without it.
    add_test(NAME example.wrapper COMMAND ${CMAKE_COMMAND} -E echo
             "skipped: the emulator runs the wrapper, not the target's program it starts")
    set_tests_properties(example.wrapper PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
else()
    add_test(NAME example.wrapper
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:wrapper> "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                     "-DARGS=${args}" -DOUT=${CMAKE_CURRENT_BINARY_DIR}/wrapper.out
                     -DERR=${CMAKE_CURRENT_BINARY_DIR}/wrapper.err -DSTATUS=3 -DWINE_PATH=${wine_path}
                     -P ${exact_output})
endif()

# The guide's "$ ./wrapper ..." line and the lines it prints.
file(READ ${PROJECT_SOURCE_DIR}/doc/wrappers.md readme)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/wrappers.md)
string(REGEX MATCH "```\n\\$ \\./wrapper ([^\n]*)\n([^`]*)```" shown "${readme}")
if(NOT shown)
    message(FATAL_ERROR "doc/wrappers.md: no \"$ ./wrapper ...\" example with its output")
endif()
separate_arguments(readme_args UNIX_COMMAND "${CMAKE_MATCH_1}")
string(REPLACE "\n" "${nl}" readme_out "${CMAKE_MATCH_2}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/readme_wrapper.out "${readme_out}")
add_test(NAME example.wrapper.guide
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:wrapper> "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                 "-DARGS=${readme_args}" -DOUT=${CMAKE_CURRENT_BINARY_DIR}/readme_wrapper.out
                 -DERR=${CMAKE_CURRENT_BINARY_DIR}/wrapper.err -DSTATUS=0 -DWINE_PATH=${wine_path}
                 -P ${exact_output})

# The first "--" is the wrapper's own, which ends its options and goes to
# nobody; a second one reaches the program, and so does "-:", which the
# wrapper's option string does not hold.
if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT wine_path)
    add_test(NAME example.wrapper.marker COMMAND ${CMAKE_COMMAND} -E echo
             "skipped: the emulator runs the wrapper, not the target's program it starts")
    set_tests_properties(example.wrapper.marker PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
else()
    foreach(row IN ITEMS "one|--,-v,file|-v,file" "two|--,--,-v,file|--,-v,file"
                         "after|-v,--,-n,file|-v,-n,file" "colon|-:,--,-:|-:,-:")
        string(REPLACE "|" ";" row "${row}")
        list(GET row 0 name)
        list(GET row 1 given)
        list(GET row 2 got)
        string(REPLACE "," ";" given "${given}")
        string(REPLACE "," ";" got "${got}")
        set(out "")
        foreach(arg IN LISTS got)
            string(APPEND out "[${arg}]${nl}")
        endforeach()
        file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/wrapper_marker_${name}.out "${out}")
        add_test(NAME example.wrapper.marker.${name}
                 COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:wrapper> "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                         "-DARGS=$<TARGET_FILE:show_args>;${given}" -DOUT=${CMAKE_CURRENT_BINARY_DIR}/wrapper_marker_${name}.out
                         -DERR=${CMAKE_CURRENT_BINARY_DIR}/wrapper.err -DSTATUS=3 -DWINE_PATH=${wine_path}
                         -P ${exact_output})
    endforeach()
endif()

# Names of any script reach the child whole: Cyrillic, CJK and a character
# beyond the BMP, which a narrow command line on Windows would have turned
# into '?'.
if(NOT (CMAKE_CROSSCOMPILING_EMULATOR AND NOT wine_path))
    set(names_args $<TARGET_FILE:show_args> "файл" "名前" "𝄞x")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/wrapper.names.out "[файл]${nl}[名前]${nl}[𝄞x]${nl}")
    add_test(NAME example.wrapper.names
             COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:wrapper>
                     "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" "-DARGS=${names_args}"
                     -DOUT=${CMAKE_CURRENT_BINARY_DIR}/wrapper.names.out
                     -DERR=${CMAKE_CURRENT_BINARY_DIR}/wrapper.err -DSTATUS=3 -DWINE_PATH=${wine_path}
                     -P ${exact_output})
endif()

# The --dry-run line can be run as printed: each argument quoted for sh,
# which runs the line and must start the program with the same elements;
# on Windows, where the line is the child's command line, quoted by the C
# runtime's rules, the line is compared whole.
set(dry_args -n $<TARGET_FILE:show_args> "two words" "it's" "a&b|c" "$x" "файл")
set(dry_out "[two words]${nl}[it's]${nl}[a&b|c]${nl}[$x]${nl}[файл]${nl}")
if(WIN32)
    set(dry_shown "$<TARGET_FILE:show_args> \"two words\" it's a&b|c $x файл\r\n")
else()
    set(dry_shown "")
endif()
if(NOT (CMAKE_CROSSCOMPILING_EMULATOR AND NOT wine_path))
    add_test(NAME example.wrapper.dry_run
             COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:wrapper>
                     "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" "-DARGS=${dry_args}" "-DOUT=${dry_out}"
                     "-DSHOWN=${dry_shown}" -P ${CMAKE_CURRENT_SOURCE_DIR}/wrapper-dry-run.cmake)
endif()

# A batch file is refused, by its name or found without one, before
# cmd.exe could run "&echo INJECTED" from its argument.
if(WIN32 AND wine_path)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/batch/t.bat "@echo arg1=[%1]\r\n")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/wrapper.batch.out "")
    foreach(name IN ITEMS t.bat T.CMD t)
        file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/wrapper.batch.${name}.err
             "@PROG@: ${name} is a batch file, which cmd.exe would run reading &, |, <, >, ^ and % in its "
             "arguments: not started${nl}")
        add_test(NAME example.wrapper.batch.${name}
                 COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:wrapper> "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                         "-DARGS=${name};a&echo.INJECTED" -DOUT=${CMAKE_CURRENT_BINARY_DIR}/wrapper.batch.out
                         -DERR=${CMAKE_CURRENT_BINARY_DIR}/wrapper.batch.${name}.err -DSTATUS=126
                         -DWINE_PATH=${wine_path} -P ${exact_output}
                 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/batch)
    endforeach()
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/batch/T.CMD "@echo arg1=[%1]\r\n")
endif()
