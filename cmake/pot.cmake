# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Makes the template of the lines' texts from the library's sources in
# SOURCE_DIR with XGETTEXT.  With OUT, writes it there (the target
# optscan-pot writes po/optscan.pot); else holds po/optscan.pot against
# it and fails when the template is stale.  The creation date is the one
# line that may differ.
file(GLOB sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
list(SORT sources)
if(OUT)
    set(made ${OUT})
else()
    string(RANDOM LENGTH 8 tag)
    set(made ${WORK_DIR}/optscan-${tag}.pot)
endif()
execute_process(COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword= --keyword=english
                        --flag=english:1:c-format --add-comments=TRANSLATORS: --add-location=file
                        --package-name=optscan --msgid-bugs-address= --output=${made} ${sources}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE rc ERROR_VARIABLE err COMMAND_ECHO NONE)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "xgettext: ${rc}\n${err}")
endif()
# xgettext's own opening comments give way to the licence and a word on
# where the file comes from.
file(READ ${made} now)
string(FIND "${now}" "#, fuzzy" start)
string(SUBSTRING "${now}" ${start} -1 now)
string(PREPEND now "# SPDX-License-Identifier: MIT\n"
                   "# The texts of optscan's diagnostic lines, for translators: made from the\n"
                   "# sources by xgettext (cmake --build BUILD --target optscan-pot); po/README\n"
                   "# says how to start a catalog from it.\n")
if(OUT)
    file(WRITE ${OUT} "${now}")
    return()
endif()
file(REMOVE ${made})
file(READ ${SOURCE_DIR}/po/optscan.pot kept)
foreach(v IN ITEMS now kept)
    string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"" "" ${v} "${${v}}")
endforeach()
if(NOT now STREQUAL kept)
    message(FATAL_ERROR "po/optscan.pot is stale: the sources' texts differ from it.  Remake it "
                        "(cmake --build BUILD --target optscan-pot), then merge it into each catalog "
                        "(msgmerge --update po/LL.po po/optscan.pot) and translate what is new.")
endif()
