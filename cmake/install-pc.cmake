# SPDX-License-Identifier: MIT
# Run by `cmake --install`: writes each pkg-config file of OPTSCAN_PC_FILES
# (names) from its template NAME.pc.in in OPTSCAN_PC_BUILD into
# OPTSCAN_PC_DIR below the prefix, with the prefix filled in.  A file is
# written by its text, whatever the times of the two, so that another kind
# installed within the same second never leaves the first kind's.  A
# static library (OPTSCAN_PC_KIND static) keeps a DLL's file of its main
# name (the first), which the DLL's users need.
set(OPTSCAN_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(dir "${OPTSCAN_PC_DIR}")
if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
endif()
set(dir "$ENV{DESTDIR}${dir}")
list(GET OPTSCAN_PC_FILES 0 main)
foreach(name IN LISTS OPTSCAN_PC_FILES)
    set(pc "${dir}/${name}.pc")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${pc}")
    if(name STREQUAL main AND OPTSCAN_PC_KIND STREQUAL "static" AND EXISTS "${pc}")
        file(READ "${pc}" text)
        if(text MATCHES "OPTSCAN_DLL")
            message(STATUS "Keeping: ${pc} (the DLL's)")
            continue()
        endif()
    endif()
    message(STATUS "Installing: ${pc}")
    configure_file("${OPTSCAN_PC_BUILD}/${name}.pc.in" "${pc}" @ONLY)
endforeach()
