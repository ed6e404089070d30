# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# What the library writes to a file whose stream is in MODE (stream_modes.c
# with STREAM "out" or "err", run through EMULATOR in WORK), compared byte
# for byte.  In _O_BINARY the stream must get TEXT (the diagnostic lines
# on standard error, then the help, in UTF-8 with bare newlines) and then
# the fish script; in _O_TEXT the same with each newline as CR LF; in a
# wide or UTF-8 mode exactly the bytes the runtime writes for the same
# text as wide characters in that mode (the program's "oracle", fputws).
# Standard error in its own _O_TEXT holds the lines where STREAM is "out".
set(lines_text "prog: unknown option '--жил名𝄞'\nprog: unknown option '--жил名𝄞'\n")
set(help_text "  -f, --файл=名  ж 名 𝄞\n")
file(MAKE_DIRECTORY ${WORK})

function(run name)
    execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGN} OUTPUT_FILE ${WORK}/${name}.out
                    ERROR_FILE ${WORK}/${name}.err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} ${ARGN}: status ${rc}")
    endif()
endfunction()

# The text held in the variable want_var, against the file's bytes.
function(expect_file path want_var what)
    file(WRITE ${path}.want "${${want_var}}")
    file(READ ${path} got HEX)
    file(READ ${path}.want want HEX)
    if(NOT got STREQUAL want)
        file(READ ${path} text)
        message(FATAL_ERROR "${what}: ${path} holds\n[${text}]\nnot\n[${${want_var}}]\n(the bytes in ${path}.want)")
    endif()
endfunction()

run(binary ${STREAM} binary)
file(READ ${WORK}/binary.${STREAM} bin)
if(bin MATCHES "^skipped: ")
    message("${bin}")
    return()
endif()
if(STREAM STREQUAL "err")
    set(head "${lines_text}${help_text}")
else()
    set(head "${help_text}")
endif()
string(LENGTH "${head}" n)
string(SUBSTRING "${bin}" 0 ${n} got_head)
string(SUBSTRING "${bin}" ${n} -1 script)
if(NOT got_head STREQUAL head OR NOT script MATCHES "^# fish completion for prog, written from its options by optscan\n")
    message(FATAL_ERROR "_O_BINARY: standard ${STREAM} holds\n[${bin}]\nnot\n[${head}] and the fish script")
endif()

run(${MODE} ${STREAM} ${MODE})
if(MODE STREQUAL "text" OR MODE STREQUAL "binary")
    set(want "${bin}")
    if(MODE STREQUAL "text")
        string(REPLACE "\n" "\r\n" want "${bin}")
    endif()
    expect_file(${WORK}/${MODE}.${STREAM} want "${MODE}: standard ${STREAM}")
else()
    run(oracle ${STREAM} ${MODE} oracle ${WORK}/binary.${STREAM})
    file(READ ${WORK}/${MODE}.${STREAM} got HEX)
    file(READ ${WORK}/oracle.${STREAM} want HEX)
    if(NOT got STREQUAL want)
        message(FATAL_ERROR "${MODE}: standard ${STREAM} holds\n${got}\nwhere the runtime writes the same text as\n${want}")
    endif()
    string(LENGTH "${want}" n)
    if(n LESS 200)
        message(FATAL_ERROR "${MODE}: the runtime wrote [${want}] for the text: the oracle failed")
    endif()
endif()
if(STREAM STREQUAL "err")
    set(want "")
    expect_file(${WORK}/${MODE}.out want "${MODE}: standard output")
else()
    string(REPLACE "\n" "\r\n" want "${lines_text}")
    expect_file(${WORK}/${MODE}.err want "${MODE}: standard error, in _O_TEXT")
endif()
message("${MODE}: standard ${STREAM} holds what the mode takes")
