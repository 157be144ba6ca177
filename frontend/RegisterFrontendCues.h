#pragma once

namespace engine {
class Registry;
}

namespace Tessarin {

// The sound and particle players.
void RegisterFrontendCues(engine::Registry& registry);

} // namespace Tessarin
