// feature.c, as C++.
#include "feature.c"
