# SPDX-License-Identifier: MIT
# readme_block(LANG NEEDLE OUT): the body of the first block of LANG in the
# caller's text `readme` whose text holds NEEDLE, in OUT; a text without
# one fails, naming the caller's `readme_file`.
function(readme_block lang needle out)
    set(rest "${readme}")
    while(TRUE)
        string(FIND "${rest}" "\n```${lang}\n" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${readme_file}: no ${lang} block with \"${needle}\"")
        endif()
        string(LENGTH "\n```${lang}\n" n)
        math(EXPR at "${at} + ${n}")
        string(SUBSTRING "${rest}" ${at} -1 rest)
        string(FIND "${rest}" "```" end)
        string(SUBSTRING "${rest}" 0 ${end} body)
        string(FIND "${body}" "${needle}" found)
        if(NOT found EQUAL -1)
            set(${out} "${body}" PARENT_SCOPE)
            return()
        endif()
    endwhile()
endfunction()
