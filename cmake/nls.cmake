# SPDX-License-Identifier: MIT
# NLS: whether the library looks its lines' texts up in the text domain
# "optscan", and the catalogs it installs for that.  Sets OPTSCAN_NLS_ON,
# OPTSCAN_LANGUAGES (po/LINGUAS) and OPTSCAN_MO_DIR, where the build
# leaves LL.mo for each; OPTSCAN_INTL_LIBRARY is ON where gettext is a
# library of its own (libintl), which the package and the .pc file name.
set(OPTSCAN_NLS_ON OFF)
set(OPTSCAN_LANGUAGES "")
set(OPTSCAN_INTL_LIBRARY OFF)
set(OPTSCAN_MO_DIR ${PROJECT_BINARY_DIR}/po)
string(TOUPPER "${OPTSCAN_NLS}" _optscan_nls)
if(_optscan_nls STREQUAL "AUTO")
    set(_optscan_why "")
    if(WIN32)
        set(_optscan_why "Windows has no gettext")
    elseif(CMAKE_SYSTEM_NAME STREQUAL "Generic")
        set(_optscan_why "a bare-metal system has no locales")
    elseif(CMAKE_CROSSCOMPILING)
        set(_optscan_why "a cross build (OPTSCAN_NLS=ON asks for it)")
    elseif(NOT PROJECT_IS_TOP_LEVEL)
        set(_optscan_why "the library is built inside another project, which installs no catalogs of it")
    endif()
    if(_optscan_why)
        message(STATUS "NLS off: ${_optscan_why}")
        set(_optscan_nls OFF)
    endif()
endif()
if(NOT _optscan_nls STREQUAL "AUTO")
    if(_optscan_nls)
        set(_optscan_nls ON)
    else()
        set(_optscan_nls OFF)
    endif()
endif()

if(NOT _optscan_nls STREQUAL "OFF")
    find_package(Intl QUIET)
    find_program(OPTSCAN_MSGFMT msgfmt)
    set(_optscan_missing "")
    if(NOT Intl_FOUND)
        list(APPEND _optscan_missing "gettext in the C library or in a libintl")
    endif()
    if(NOT OPTSCAN_MSGFMT)
        list(APPEND _optscan_missing "msgfmt (Debian: the package gettext)")
    endif()
    if(_optscan_missing)
        list(JOIN _optscan_missing " and " _optscan_missing)
        if(_optscan_nls STREQUAL "ON")
            message(FATAL_ERROR "OPTSCAN_NLS is ON, but this build finds no ${_optscan_missing}. "
                                "Install it, or configure with -DOPTSCAN_NLS=OFF (or auto).")
        endif()
        message(STATUS "NLS off: no ${_optscan_missing}")
    else()
        set(OPTSCAN_NLS_ON ON)
    endif()
endif()

if(OPTSCAN_NLS_ON)
    include(GNUInstallDirs)
    file(STRINGS ${PROJECT_SOURCE_DIR}/po/LINGUAS _optscan_linguas REGEX "^[^#]")
    foreach(line IN LISTS _optscan_linguas)
        string(REGEX MATCHALL "[^ \t]+" langs "${line}")
        list(APPEND OPTSCAN_LANGUAGES ${langs})
    endforeach()
    set(_optscan_mos "")
    foreach(lang IN LISTS OPTSCAN_LANGUAGES)
        add_custom_command(OUTPUT ${OPTSCAN_MO_DIR}/${lang}.mo
                           COMMAND ${CMAKE_COMMAND} -E make_directory ${OPTSCAN_MO_DIR}
                           COMMAND ${OPTSCAN_MSGFMT} --check -o ${OPTSCAN_MO_DIR}/${lang}.mo
                                   ${PROJECT_SOURCE_DIR}/po/${lang}.po
                           DEPENDS ${PROJECT_SOURCE_DIR}/po/${lang}.po VERBATIM)
        list(APPEND _optscan_mos ${OPTSCAN_MO_DIR}/${lang}.mo)
    endforeach()
    # Built with the library, so that a build of it alone installs whole.
    add_custom_target(optscan-catalogs DEPENDS ${_optscan_mos})
    add_dependencies(optscan optscan-catalogs)
    target_sources(optscan PRIVATE src/nls.cpp)
    # The catalogs' directory is the install's, as configured: a tree
    # installed elsewhere (cmake --install --prefix) gives English lines.
    if(IS_ABSOLUTE "${CMAKE_INSTALL_LOCALEDIR}")
        set(OPTSCAN_LOCALEDIR ${CMAKE_INSTALL_LOCALEDIR})
    else()
        set(OPTSCAN_LOCALEDIR ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LOCALEDIR})
    endif()
    set_property(SOURCE src/nls.cpp APPEND PROPERTY COMPILE_DEFINITIONS "OPTSCAN_LOCALEDIR=\"${OPTSCAN_LOCALEDIR}\"")
    target_compile_definitions(optscan PRIVATE OPTSCAN_WITH_NLS)
    if(NOT Intl_IS_BUILT_IN)
        set(OPTSCAN_INTL_LIBRARY ON)
        target_link_libraries(optscan PRIVATE Intl::Intl)
    endif()
    message(STATUS "NLS on: the lines' texts in ${OPTSCAN_LOCALEDIR}/LL/LC_MESSAGES/optscan.mo for ${OPTSCAN_LANGUAGES}")
endif()
unset(_optscan_nls)

# The template, remade from the sources into po/ (nls.template fails while
# it is stale).
find_program(OPTSCAN_XGETTEXT xgettext)
if(OPTSCAN_XGETTEXT AND PROJECT_IS_TOP_LEVEL)
    add_custom_target(optscan-pot
                      COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DXGETTEXT=${OPTSCAN_XGETTEXT}
                              -DOUT=${PROJECT_SOURCE_DIR}/po/optscan.pot -P ${PROJECT_SOURCE_DIR}/cmake/pot.cmake
                      VERBATIM)
endif()
