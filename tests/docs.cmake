# SPDX-License-Identifier: MIT
# The programs of the README and the guides, built as a reader copies them:
# every C block (and, where DOCS_CXX is ON, every C++ block) that holds a
# whole program, in the order of OPTSCAN_DOCS.  A program whose block is
# followed at once by a block that starts "$ ./NAME ARGS" is run with ARGS,
# and must print what that block shows: its lines that begin "./NAME: "
# on standard error, the others on standard output, status 0.  The
# README's first example is doc_1, run with the elements its text names
# and two that add a line each.  "$ ./build/default/test ARGS" blocks run
# the program `test` (docs.example.test, then test.2 ...).
enable_language(C)
if(WIN32)
    set(doc_nl "\r\n")
else()
    set(doc_nl "\n")
endif()
set(doc_wine_path OFF)
if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine-run")
    set(doc_wine_path ON)
endif()
set(doc_dir ${CMAKE_CURRENT_BINARY_DIR}/docs)
file(MAKE_DIRECTORY ${doc_dir})

# A test that runs PROGRAM with the elements of LINE (the shown command
# line after the program's name) and compares it with the shown LINES.
function(doc_run name program shown_name line lines)
    separate_arguments(args UNIX_COMMAND "${line}")
    set(out "")
    set(err "")
    string(LENGTH "${shown_name}: " prefix_length)
    while(NOT lines STREQUAL "")
        string(FIND "${lines}" "\n" eol)
        string(SUBSTRING "${lines}" 0 ${eol} one)
        math(EXPR eol "${eol} + 1")
        string(SUBSTRING "${lines}" ${eol} -1 lines)
        string(FIND "${one}" "${shown_name}: " at)
        if(at EQUAL 0)
            string(SUBSTRING "${one}" ${prefix_length} -1 one)
            string(APPEND err "@PROG@: ${one}${doc_nl}")
        else()
            string(APPEND out "${one}${doc_nl}")
        endif()
    endwhile()
    file(WRITE ${doc_dir}/${name}.out "${out}")
    file(WRITE ${doc_dir}/${name}.err "${err}")
    add_test(NAME docs.example.${name}
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=${program} "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                     "-DARGS=${args}" -DOUT=${doc_dir}/${name}.out -DERR=${doc_dir}/${name}.err -DSTATUS=0
                     -DWINE_PATH=${doc_wine_path} -P ${CMAKE_CURRENT_LIST_DIR}/exact-output.cmake)
endfunction()

set(doc_n 0)
set(doc_test_n 0)
foreach(doc IN LISTS OPTSCAN_DOCS)
    file(READ ${PROJECT_SOURCE_DIR}/${doc} rest)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${doc})
    set(pending "")
    while(TRUE)
        # The next block: its language after the opening fence, its body up
        # to the closing one.
        string(FIND "${rest}" "\n```" at)
        if(at EQUAL -1)
            break()
        endif()
        math(EXPR at "${at} + 4")
        string(SUBSTRING "${rest}" ${at} -1 rest)
        string(FIND "${rest}" "\n" eol)
        string(SUBSTRING "${rest}" 0 ${eol} lang)
        math(EXPR eol "${eol} + 1")
        string(SUBSTRING "${rest}" ${eol} -1 rest)
        string(FIND "${rest}" "\n```" end)
        if(end EQUAL -1)
            message(FATAL_ERROR "${doc}: a block that does not end")
        endif()
        math(EXPR body_end "${end} + 1")
        string(SUBSTRING "${rest}" 0 ${body_end} body)
        math(EXPR end "${end} + 4")
        string(SUBSTRING "${rest}" ${end} -1 rest)

        set(program "${pending}")
        set(pending "")
        string(FIND "${body}" "int main(" has_main)
        if((lang STREQUAL "c" OR (lang STREQUAL "cpp" AND DOCS_CXX)) AND NOT has_main EQUAL -1)
            math(EXPR doc_n "${doc_n} + 1")
            set(target doc_${doc_n})
            file(WRITE ${doc_dir}/${target}.${lang} "${body}")
            add_executable(${target} ${doc_dir}/${target}.${lang})
            target_link_libraries(${target} PRIVATE optscan::optscan)
            if(lang STREQUAL "c")
                set_target_properties(${target} PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
            else()
                target_compile_features(${target} PRIVATE cxx_std_17)
            endif()
            set(pending ${target})
        elseif(lang STREQUAL "" AND body MATCHES "^[$] (\\./[^ \n]+) ?([^\n]*)\n(.*)$")
            set(shown_name "${CMAKE_MATCH_1}")
            set(line "${CMAKE_MATCH_2}")
            set(lines "${CMAKE_MATCH_3}")
            if(shown_name STREQUAL "./build/default/test" AND TARGET optscan-demo)
                math(EXPR doc_test_n "${doc_test_n} + 1")
                set(name test)
                if(doc_test_n GREATER 1)
                    set(name test.${doc_test_n})
                endif()
                doc_run(${name} $<TARGET_FILE:optscan-demo> "${shown_name}" "${line}" "${lines}")
            elseif(program)
                string(REGEX REPLACE "^\\./" "" name "${shown_name}")
                doc_run(${name} $<TARGET_FILE:${program}> "${shown_name}" "${line}" "${lines}")
            endif()
        endif()
    endwhile()
endforeach()
if(NOT TARGET doc_1)
    message(FATAL_ERROR "README.md: no first example")
endif()
file(WRITE ${doc_dir}/first.out "output out${doc_nl}verbose${doc_nl}operand in${doc_nl}")
file(WRITE ${doc_dir}/first.err
     "@PROG@: invalid option -- x${doc_nl}@PROG@: option requires an argument -- o${doc_nl}")
add_test(NAME readme.first_example
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:doc_1> "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                 "-DARGS=-o;-v;out;in;-x;-o" -DOUT=${doc_dir}/first.out -DERR=${doc_dir}/first.err -DSTATUS=0
                 -DWINE_PATH=${doc_wine_path} -P ${CMAKE_CURRENT_LIST_DIR}/exact-output.cmake)
