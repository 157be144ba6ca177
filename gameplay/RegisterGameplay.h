#pragma once

namespace engine {
class Registry;
}

namespace Tessarin {

// The play screen's classes: the plank and the play-screen controller.
void RegisterGameplay(engine::Registry& registry);

} // namespace Tessarin
