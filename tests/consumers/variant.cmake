# SPDX-License-Identifier: MIT
# install_variant(BUILD_DIR PREFIX OPTION...), for the consumer scripts:
# configures the library of the source tree SOURCE_DIR in BUILD_DIR with the
# toolchain arguments TOOLCHAIN (a list) and the cache options OPTION...,
# without tests and benchmarks, builds it and installs it into PREFIX.  The
# install directories LIBDIR, BINDIR and INCLUDEDIR, those of the build
# under test, which the scripts look in, are the variant's too: they
# depend on the prefix (GNUInstallDirs picks lib/<multiarch> for /usr).
function(install_variant build_dir prefix)
    set(dirs "")
    foreach(dir IN ITEMS LIBDIR BINDIR INCLUDEDIR)
        if(DEFINED ${dir})
            list(APPEND dirs -DCMAKE_INSTALL_${dir}=${${dir}})
        endif()
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build_dir} ${TOOLCHAIN} -DBUILD_TESTING=OFF
                            -DOPTSCAN_BUILD_BENCH=OFF ${dirs} ${ARGN}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build_dir} --target optscan OUTPUT_QUIET
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${build_dir} --prefix ${prefix} OUTPUT_QUIET
                    COMMAND_ERROR_IS_FATAL ANY)
endfunction()
