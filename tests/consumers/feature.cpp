// SPDX-License-Identifier: MIT
// feature.c, as C++.
#include "feature.c"
