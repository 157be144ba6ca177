/*
 * A text component that only holds data; its constructor marks it as drawn, so its object counts
 * it among drawn components.
 */
#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

class Label final : public Component {
public:
    static constexpr const char* TypeName = "Label";
    Label() : Component(DrawnKind::Label) {}

    std::string text;
    float fontSize = 48; // layout units
    Color color;
    TextAlign align = TextAlign::Center;
};

} // namespace engine
