# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Installs the build tree BUILD_DIR into a fresh PREFIX and checks what
# landed there.  LIBDIR, INCLUDEDIR, BINDIR and MANDIR are the project's
# install directories, DOCDIR that of the licence and the notes; KIND is
# static or shared; LIBRARY is the library's file name, LINKER_FILE that
# of its import library on Windows.  NLS is ON where the build has NLS:
# then each language of the file LINGUAS has its catalog in LOCALEDIR, and
# nothing else is there; else nothing is.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

set(problems "")
# A Windows DLL goes with the programs, its import library with the rest.
if(LIBRARY MATCHES "[.]dll$")
    set(library ${BINDIR}/${LIBRARY} ${LIBDIR}/${LINKER_FILE})
else()
    set(library ${LIBDIR}/${LIBRARY})
endif()
foreach(f IN ITEMS ${library}
                   ${INCLUDEDIR}/optscan/getopt.h
                   ${LIBDIR}/cmake/optscan/optscanConfig.cmake
                   ${LIBDIR}/cmake/optscan/optscanConfigVersion.cmake
                   ${LIBDIR}/cmake/optscan/optscan-${KIND}-targets.cmake
                   ${DOCDIR}/LICENSE ${DOCDIR}/README.md ${DOCDIR}/CHANGELOG.md
                   ${DOCDIR}/doc/building.md ${DOCDIR}/doc/using.md ${DOCDIR}/doc/scanner.md
                   ${DOCDIR}/doc/wrappers.md ${DOCDIR}/doc/wide.md ${DOCDIR}/doc/help-and-completions.md
                   ${DOCDIR}/doc/diagnostics.md ${DOCDIR}/doc/windows.md ${DOCDIR}/doc/platforms.md
                   ${LIBDIR}/pkgconfig/optscan.pc
                   ${MANDIR}/man3/optscan.3
                   ${MANDIR}/man3/optscan_getopt.3
                   ${MANDIR}/man3/optscan_getopt_long.3
                   ${MANDIR}/man3/optscan_getopt_long_only.3
                   ${MANDIR}/man3/optscan_init.3
                   ${MANDIR}/man3/optscan_setflags.3
                   ${MANDIR}/man3/optscan_state.3
                   ${MANDIR}/man3/optscan_version.3
                   ${MANDIR}/man3/optscan_wgetopt.3
                   ${MANDIR}/man3/optscan_wgetopt_long.3
                   ${MANDIR}/man3/optscan_wgetopt_long_only.3
                   ${MANDIR}/man3/optscan_winit.3
                   ${MANDIR}/man3/optscan_wsetflags.3
                   ${MANDIR}/man3/optscan_wstate.3
                   ${MANDIR}/man3/optscan_woption.3
                   ${MANDIR}/man3/optscan_doc.3
                   ${MANDIR}/man3/optscan_help.3
                   ${MANDIR}/man3/optscan_completion.3
                   ${MANDIR}/man3/optscan_doc_check.3)
    if(NOT EXISTS ${PREFIX}/${f})
        string(APPEND problems "missing: ${f}\n")
    endif()
endforeach()

# A catalog is a GNU .mo file, in either byte order.
if(NOT LOCALEDIR)
    message(FATAL_ERROR "LOCALEDIR: the install's locale directory, where the catalogs go")
endif()
file(GLOB_RECURSE catalogs LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/${LOCALEDIR}/*)
set(want_catalogs "")
if(NLS)
    file(STRINGS ${LINGUAS} lines REGEX "^[^#]")
    foreach(line IN LISTS lines)
        string(REGEX MATCHALL "[^ \t]+" langs "${line}")
        foreach(lang IN LISTS langs)
            set(f ${LOCALEDIR}/${lang}/LC_MESSAGES/optscan.mo)
            list(APPEND want_catalogs ${f})
            if(NOT EXISTS ${PREFIX}/${f})
                string(APPEND problems "missing: ${f}\n")
                continue()
            endif()
            file(READ ${PREFIX}/${f} magic LIMIT 4 HEX)
            if(NOT magic MATCHES "^(950412de|de120495)$")
                string(APPEND problems "no catalog: ${f}\n")
            endif()
        endforeach()
    endforeach()
endif()
list(REMOVE_ITEM catalogs ${want_catalogs})
foreach(f IN LISTS catalogs)
    string(APPEND problems "installed: ${f}\n")
endforeach()

# The header stays in its own directory, where it cannot stand in for the
# system's <getopt.h>; the demonstration program is not installed at all,
# least of all as "test".
if(EXISTS ${PREFIX}/${INCLUDEDIR}/getopt.h)
    string(APPEND problems "installed: ${INCLUDEDIR}/getopt.h\n")
endif()
file(GLOB_RECURSE programs RELATIVE ${PREFIX} ${PREFIX}/${BINDIR}/* ${PREFIX}/*/test ${PREFIX}/*/test.exe)
list(FILTER programs EXCLUDE REGEX "^${BINDIR}/${LIBRARY}$")
foreach(f IN LISTS programs)
    string(APPEND problems "installed: ${f}\n")
endforeach()

# man finds the page under a name of the C state's.
find_program(MAN man)
if(MAN AND EXISTS ${PREFIX}/${MANDIR}/man3/optscan_getopt.3)
    set(ENV{MANWIDTH} 80)
    execute_process(COMMAND ${MAN} -M ${PREFIX}/${MANDIR} 3 optscan_getopt RESULT_VARIABLE rc OUTPUT_VARIABLE page
                    ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT page MATCHES "optscan_getopt_long_only")
        string(APPEND problems "man -M ${MANDIR} 3 optscan_getopt: ${rc} ${err}\n")
    endif()
endif()

if(problems)
    message(FATAL_ERROR "install into ${PREFIX}:\n${problems}")
endif()
