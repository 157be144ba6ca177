#pragma once

namespace engine {
class Registry;
}

namespace Tessarin {

// The main menu and its loading dots.
void RegisterMenu(engine::Registry& registry);

} // namespace Tessarin
