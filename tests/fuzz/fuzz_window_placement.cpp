// Any text as window.txt: the placement read from it is always one a window can take, and written back
// it reads as the same placement.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backends/sdl/WindowPlacement.h"
#include "tests/support/FuzzCheck.h"

using test_support::FuzzCheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using sdl::WindowPlacement;
    const WindowPlacement placement =
        sdl::ParsePlacement(std::string_view(reinterpret_cast<const char*>(data), size));
    FuzzCheck(placement.width >= WindowPlacement::MinWidth && placement.width <= WindowPlacement::MaxSide);
    FuzzCheck(placement.height >= WindowPlacement::MinHeight && placement.height <= WindowPlacement::MaxSide);
    FuzzCheck(sdl::ParsePlacement(sdl::FormatPlacement(placement)) == placement);
    return 0;
}
