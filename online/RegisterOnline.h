#pragma once

namespace engine {
class Registry;
}

namespace Tessarin {

// The online services' classes: game services (leaderboard and achievements).
void RegisterOnline(engine::Registry& registry);

} // namespace Tessarin
