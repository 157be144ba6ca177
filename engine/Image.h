#pragma once
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/DrawHandle.h"
#include "engine/Math.h"
#include "engine/Reflection.h"

namespace engine {

enum class FillMethod { Horizontal, Vertical, Radial };

// A picture drawn in its object's rectangle, with a fill amount for meters.
class Image final : public Component {
public:
    static constexpr const char* TypeName = "Image";
    Image() : Component(DrawnKind::Image) {}

    Picture picture;
    Color color;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Drawn mirrored left to right (a plank's right half is its left half mirrored).
    bool flipX = false;
    // A material override changes the look (a locked totem is drawn darkened); removing it restores it.
    std::optional<std::string> material;

    // The renderer's, for the picture it drew last.
    mutable DrawHandle drawn;

    float Fill() const { return fill_; }
    // Every assignment holds the fill within 0 and 1.
    void SetFill(float fill) { fill_ = Clamp01(fill); }

private:
    float fill_ = 1;
};

} // namespace engine
