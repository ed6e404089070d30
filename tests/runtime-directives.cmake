# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# The objects of the static library LIBRARY (MSVC's ABI) name no C runtime:
# no /DEFAULTLIB directive in any .drectve section, as OBJDUMP
# (llvm-objdump) shows them, so that a program links the library with the
# runtime it chooses.  The archive's members are counted, so that an empty
# listing never passes.
execute_process(COMMAND ${OBJDUMP} -s -j .drectve ${LIBRARY} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -s -j .drectve ${LIBRARY} failed: ${err}")
endif()
string(REGEX MATCHALL "file format coff-x86-64" members "${out}")
list(LENGTH members n)
if(n LESS 7)
    message(FATAL_ERROR "${LIBRARY}: ${n} objects, want the library's 7 at least:\n${out}")
endif()
# The dump shows the section's bytes in hex and as text, 16 a row: the
# text column, joined, holds the directives.
set(text "")
string(REGEX MATCHALL "\n [0-9a-f]+ [0-9a-f ]+  ([^\n]*)" rows "${out}")
foreach(row IN LISTS rows)
    string(REGEX REPLACE "^\n [0-9a-f]+ [0-9a-f ]+  " "" row "${row}")
    string(APPEND text "${row}")
endforeach()
string(TOLOWER "${out}${text}" all)
if(all MATCHES "defaultlib" OR all MATCHES "msvcrt|libcmt|ucrt|oldnames")
    message(FATAL_ERROR "${LIBRARY}: its objects name a runtime:\n${out}")
endif()
message("${n} objects, none with a /DEFAULTLIB directive")
