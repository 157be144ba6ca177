#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace sdl {

// The SVG text with its root element sized to width x height pixels and its view box stretched to
// fill them, so that the rasteriser draws the picture across the object's whole rectangle as the
// layout places it (SDL_image alone keeps the picture's own proportions). Empty when the text has no
// root element to rewrite, or no view box and no size to make one from.
std::string StretchSvg(std::string_view svg, int width, int height);
// The same picture's rows top to top + rows of height only, as a picture of width x rows: the bands of a
// large picture can be rasterised on several threads at once and laid one under another.
std::string StretchSvgRows(std::string_view svg, int width, int height, int top, int rows);

// The width and height of the root element's view box, or of its own size when it has none; none when
// the text has neither.
std::optional<std::pair<double, double>> ViewBoxSize(std::string_view svg);

} // namespace sdl
