// Any text as a picture, drawn at a size the first four bytes give: the cost check and the view box
// reader take it without a crash, and a text the preparation rewrites is sized as asked, keeps its
// view box and what surrounds its root, and is left as it is by a second preparation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backends/sdl/SvgCost.h"
#include "backends/sdl/SvgStretch.h"
#include "tests/support/FuzzCheck.h"

using test_support::FuzzCheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const int width = 1 + ((data[0] | (data[1] << 8)) % 4096);
    const int height = 1 + ((data[2] | (data[3] << 8)) % 4096);
    std::string_view svg(reinterpret_cast<const char*>(data + 4), size - 4);

    sdl::SvgCostProblem(svg);
    const auto box = sdl::ViewBoxSize(svg);
    if (box)
        FuzzCheck(box->first > 0 && box->second > 0);

    const std::string prepared = sdl::StretchSvg(svg, width, height);
    if (prepared.empty())
        return 0;
    const std::string size_attributes = " width=\"" + std::to_string(width) + "\" height=\"" +
                                        std::to_string(height) + "\" preserveAspectRatio=\"none\"";
    FuzzCheck(prepared.find(size_attributes) != std::string::npos);
    FuzzCheck(sdl::ViewBoxSize(prepared) == box);
    FuzzCheck(sdl::StretchSvg(prepared, width, height) == prepared);
    // Only the root's start tag changes: what comes before it and after it is the text's own.
    const size_t root = prepared.find("<svg");
    FuzzCheck(root != std::string::npos && prepared.compare(0, root, svg.substr(0, root)) == 0);
    bool tailKept = false;
    for (size_t at = prepared.find(size_attributes); at != std::string::npos && !tailKept;
         at = prepared.find(size_attributes, at + 1)) {
        std::string_view tail = std::string_view(prepared).substr(at + size_attributes.size());
        tailKept = svg.size() >= tail.size() && svg.substr(svg.size() - tail.size()) == tail;
    }
    FuzzCheck(tailKept);
    return 0;
}
