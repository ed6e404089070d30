# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# "Installed programs and the shared library" of doc/using.md, as a user
# types it: its project (the README's first example as app.c, the source tree
# SOURCE_DIR as app/optscan) and its command lines, each run by sh in
# WORK_DIR as it stands, without LD_LIBRARY_PATH.  MODE add_subdirectory
# takes the project as shown; MODE find_package puts find_package in place
# of add_subdirectory, as the guide says, with the shared library
# installed in PREFIX (the guide's $PREFIX).  The installed program must
# print the first example's lines.  The same without the guide's run path
# (its CMAKE_INSTALL_RPATH line, or -DCMAKE_INSTALL_RPATH_USE_LINK_PATH=ON)
# must not start: else this check would pass with any guide.
# The README, for its first example, and the guide.
set(readme_file "${SOURCE_DIR}/README.md and ${SOURCE_DIR}/doc/using.md")
file(READ ${SOURCE_DIR}/README.md readme)
file(READ ${SOURCE_DIR}/doc/using.md guide)
string(APPEND readme "\n${guide}")

include(${CMAKE_CURRENT_LIST_DIR}/readme-block.cmake)

# Text with the line that holds WHAT dropped; it must hold one.
function(drop text what out)
    string(REGEX REPLACE "[^\n]*${what}[^\n]*\n" "" dropped "${text}")
    if(dropped STREQUAL text)
        message(FATAL_ERROR "${readme_file}: the block holds no \"${what}\":\n${text}")
    endif()
    set(${out} "${dropped}" PARENT_SCOPE)
endfunction()

readme_block(c "#include" app_c) # the first example
readme_block(cmake "install(TARGETS app)" project)
if(MODE STREQUAL "add_subdirectory")
    readme_block(sh "cmake -S app -B build/app -DBUILD_SHARED_LIBS=ON" commands)
    drop("${project}" "CMAKE_INSTALL_RPATH" bare_project)
    set(bare_commands "${commands}")
else()
    string(REPLACE "add_subdirectory(optscan)" "find_package(optscan CONFIG REQUIRED)" project "${project}")
    readme_block(sh "-DCMAKE_INSTALL_RPATH_USE_LINK_PATH=ON" commands)
    string(REPLACE " -DCMAKE_INSTALL_RPATH_USE_LINK_PATH=ON" "" bare_commands "${commands}")
    set(bare_project "${project}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${commands}")
string(REGEX MATCHALL "[^\n]+" bare_lines "${bare_commands}")
list(POP_BACK lines run)
list(POP_BACK bare_lines bare_run)
if(NOT run MATCHES "^inst/bin/app ")
    message(FATAL_ERROR "${readme_file}: the commands do not end by starting inst/bin/app:\n${commands}")
endif()

# Builds PROJECT in DIR by the commands LINES, and starts the program by RUN.
function(user dir project lines run)
    file(REMOVE_RECURSE ${dir})
    file(MAKE_DIRECTORY ${dir}/app)
    file(WRITE ${dir}/app/CMakeLists.txt "${project}")
    file(WRITE ${dir}/app/app.c "${app_c}")
    file(CREATE_LINK ${SOURCE_DIR} ${dir}/app/optscan SYMBOLIC)
    foreach(line IN LISTS lines)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH PREFIX=${PREFIX} sh -c "${line}"
                        WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "in ${dir}: ${line}: ${rc}\n${out}")
        endif()
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH sh -c "${run}" WORKING_DIRECTORY ${dir}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(rc ${rc} PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

set(want "output out\nverbose\noperand in\n")
user(${WORK_DIR}/readme "${project}" "${lines}" "${run}")
if(NOT rc EQUAL 0 OR NOT out STREQUAL want OR err)
    message(FATAL_ERROR "the guide's ${MODE} project, installed in ${WORK_DIR}/readme/inst: ${run}: status ${rc}\n"
                        "stdout: [${out}]\nstderr: [${err}]\nwant stdout: [${want}]")
endif()
user(${WORK_DIR}/bare "${bare_project}" "${bare_lines}" "${bare_run}")
if(rc EQUAL 0 OR NOT err MATCHES "liboptscan[.]so[.]1")
    message(FATAL_ERROR "the ${MODE} project without the guide's run path, installed in ${WORK_DIR}/bare/inst: "
                        "${bare_run}: status ${rc}, not the loader's error\nstdout: [${out}]\nstderr: [${err}]")
endif()
message("${MODE}: the installed program starts with the guide's run path, and not without it")
