#pragma once
#include <cstdlib>

namespace test_support {

// A fuzz target's property: abort, so the fuzzer keeps the input that broke it.
inline void FuzzCheck(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace test_support
