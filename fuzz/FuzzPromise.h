// What a fuzzer does when a promise of the code under test is broken: says which, and aborts so libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace vossik {

inline void Expect(bool Ok, const char* What)
{
    if (!Ok) {
        std::fprintf(stderr, "broken promise: %s\n", What);
        std::abort();
    }
}

} // namespace vossik
