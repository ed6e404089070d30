# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# The README's two commands at its top are the ones the tree really has:
# the first configures and builds a configure preset whose build directory
# holds the program PROGRAM (the demonstration program's file name without
# its suffix), and runs it with a command line that doc/building.md shows
# with its output (a block the docs.example tests run); the second is the
# command the CI script runs for the suite, a workflow preset.  The
# README's and the using guide's install line builds as the first command
# does and installs from the same directory, and every
# "cmake --workflow --preset NAME" of the README and the guides names a
# workflow preset.  SOURCE_DIR is the tree, DOCS its documents.

file(READ ${SOURCE_DIR}/README.md readme)
file(READ ${SOURCE_DIR}/CMakePresets.json presets)
file(READ ${SOURCE_DIR}/.ci/run ci)
file(READ ${SOURCE_DIR}/doc/building.md building)
file(READ ${SOURCE_DIR}/doc/using.md using)
set(problems "")

# The names of the presets of KIND ("configurePresets", ...), in OUT, and
# each configure preset's binaryDir as preset_dir_NAME in the caller's scope.
function(preset_names kind out)
    string(JSON n LENGTH "${presets}" ${kind})
    math(EXPR last "${n} - 1")
    set(names "")
    foreach(i RANGE ${last})
        string(JSON name GET "${presets}" ${kind} ${i} name)
        list(APPEND names ${name})
        if(kind STREQUAL "configurePresets")
            string(JSON dir ERROR_VARIABLE none GET "${presets}" ${kind} ${i} binaryDir)
            string(REPLACE "\${presetName}" "${name}" dir "${dir}")
            set(preset_dir_${name} "${dir}" PARENT_SCOPE)
        endif()
    endforeach()
    set(${out} "${names}" PARENT_SCOPE)
endfunction()
preset_names(configurePresets configures)
preset_names(buildPresets builds)
preset_names(workflowPresets workflows)

if(NOT readme MATCHES "^# [^\n]*\n\n```sh\n([^\n]*)\n([^\n]*)\n```\n")
    message(FATAL_ERROR "README.md: no block of two commands under its title")
endif()
set(first "${CMAKE_MATCH_1}")
set(second "${CMAKE_MATCH_2}")

# The first: configure, build, run.
if(first MATCHES "^cmake --preset ([a-z0-9-]+) && cmake --build --preset ([a-z0-9-]+) && \\./([^ ]+)/([^ /]+) (.+)$")
    set(configure "${CMAKE_MATCH_1}")
    set(build "${CMAKE_MATCH_2}")
    set(dir "${CMAKE_MATCH_3}")
    set(program "${CMAKE_MATCH_4}")
    set(line "${CMAKE_MATCH_5}")
    if(NOT configure IN_LIST configures)
        string(APPEND problems "the first command configures ${configure}, which is no configure preset\n")
    elseif(NOT preset_dir_${configure} STREQUAL "\${sourceDir}/${dir}")
        string(APPEND problems "the first command runs ./${dir}/${program}, but the preset ${configure} "
                               "builds in ${preset_dir_${configure}}\n")
    endif()
    if(NOT build IN_LIST builds)
        string(APPEND problems "the first command builds ${build}, which is no build preset\n")
    endif()
    if(NOT program STREQUAL PROGRAM)
        string(APPEND problems "the first command runs ${program}, but the build makes ${PROGRAM}\n")
    endif()
    string(FIND "${building}" "\n```\n$ ./${dir}/${program} ${line}\n" at)
    if(at EQUAL -1)
        string(APPEND problems "doc/building.md shows no run of ./${dir}/${program} ${line} with its output\n")
    endif()
    # The install line builds as the first command does, from its directory.
    set(install "cmake --preset ${configure} && cmake --build --preset ${build} && cmake --install ${dir} --prefix ")
    foreach(doc IN ITEMS readme using)
        string(FIND "${${doc}}" "`${install}" at)
        if(at EQUAL -1)
            string(APPEND problems "${doc}: no install line that starts `${install}\n")
        endif()
    endforeach()
else()
    string(APPEND problems "the first command is not \"cmake --preset P && cmake --build --preset P && ./DIR/PROGRAM ARGS\": ${first}\n")
endif()

# The second: the suite, as the CI script runs it in its first stage.
if(second MATCHES "^cmake --workflow --preset ([a-z0-9-]+)$")
    if(NOT CMAKE_MATCH_1 IN_LIST workflows)
        string(APPEND problems "the second command runs ${CMAKE_MATCH_1}, which is no workflow preset\n")
    endif()
    string(FIND "${ci}" "\nstage \"test suite (the README's command)\"\n${second}\n" at)
    if(at EQUAL -1)
        string(APPEND problems ".ci/run: its stage of the README's command does not run \"${second}\"\n")
    endif()
else()
    string(APPEND problems "the second command is not \"cmake --workflow --preset NAME\": ${second}\n")
endif()

# Every workflow a document names is one.
foreach(doc IN LISTS DOCS)
    file(READ ${SOURCE_DIR}/${doc} text)
    string(REGEX MATCHALL "cmake --workflow --preset [a-z0-9-]+" named "${text}")
    foreach(one IN LISTS named)
        string(REGEX REPLACE "^cmake --workflow --preset " "" name "${one}")
        if(NOT name IN_LIST workflows)
            string(APPEND problems "${doc}: cmake --workflow --preset ${name}: no such workflow preset\n")
        endif()
    endforeach()
endforeach()

if(problems)
    message(FATAL_ERROR "README.md's commands:\n${problems}")
endif()
