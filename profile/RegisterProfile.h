#pragma once

namespace engine {
class Registry;
}

namespace Tessarin {

// The profile's classes: the profile owner and the coin counter.
void RegisterProfile(engine::Registry& registry);

} // namespace Tessarin
