# SPDX-License-Identifier: MIT
# install_variant(BUILD_DIR PREFIX OPTION...), for the consumer scripts:
# configures the library of the source tree SOURCE_DIR in BUILD_DIR with the
# toolchain arguments TOOLCHAIN (a list) and the cache options OPTION...,
# without tests and benchmarks, builds it and installs it into PREFIX.
function(install_variant build_dir prefix)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build_dir} ${TOOLCHAIN} -DBUILD_TESTING=OFF
                            -DOPTSCAN_BUILD_BENCH=OFF ${ARGN}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build_dir} --target optscan OUTPUT_QUIET
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${build_dir} --prefix ${prefix} OUTPUT_QUIET
                    COMMAND_ERROR_IS_FATAL ANY)
endfunction()
