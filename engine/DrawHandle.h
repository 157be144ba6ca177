#pragma once
#include <cstdint>

namespace engine {

// What a renderer keeps on a component it draws, to find again what it made for it without a lookup
// by name: whose it is (a number its maker never gives twice) and where it is.
struct DrawHandle {
    uint64_t owner = 0;
    void* at = nullptr;
};

} // namespace engine
