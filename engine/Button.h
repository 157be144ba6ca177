#pragma once
#include <functional>

#include "engine/Component.h"

namespace engine {

// Fires on release over the same shown, interactable button that took the press.
class Button : public Component {
public:
    static constexpr const char* TypeName = "Button";

    bool interactable = true;
    std::function<void()> onClick;
};

} // namespace engine
