#pragma once
// Limits on what a picture may ask of SDL_image's rasteriser. Its work grows with the file, with the
// number of shapes and with the number of dashes it cuts strokes into, and it cannot be stopped once
// started: a picture beyond these limits is refused before it is drawn, so it cannot freeze a frame.
#include <cstddef>
#include <string>
#include <string_view>

namespace sdl {

struct SvgLimits {
    // Every picture of the game is under 10 KB and 100 elements.
    static constexpr std::size_t MaxBytes = std::size_t{1} << 20;
    static constexpr std::size_t MaxElements = 20000;
    // A dash pattern's period against the larger side of the view box: a finer pattern cuts a stroke
    // across the picture into more than this many dashes.
    static constexpr double MaxDashesAcross = 1000;
};

// Why the SVG text is beyond the limits, as the end of one line ("has more than 20000 elements");
// empty when it may be drawn. The text's size is the reader's to check.
std::string SvgCostProblem(std::string_view svg);

} // namespace sdl
