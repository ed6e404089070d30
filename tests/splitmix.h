/* SPDX-License-Identifier: MIT */
// splitmix64: the same numbers from the same seed with any compiler and
// standard library, which the standard distributions don't promise, so
// that a seed names the same random cases on every platform.
#ifndef OPTSCAN_TESTS_SPLITMIX_H
#define OPTSCAN_TESTS_SPLITMIX_H

#include <cstdint>

struct splitmix64 {
    std::uint64_t s;
    std::uint64_t next()
    {
        std::uint64_t z = (s += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
};

#endif
