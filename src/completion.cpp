// SPDX-License-Identifier: MIT
// The shell completion scripts, from the option string and the table.
#include "help.h"

extern "C" int optscan_completion(FILE *, const char *, const char *, const char *, const option *,
                                  const optscan_doc *) noexcept
{
    return -1;
}
