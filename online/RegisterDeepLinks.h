#pragma once

namespace engine {
class Registry;
}

namespace MES {

// The tournament platform's client.
void RegisterDeepLinks(engine::Registry& registry);

} // namespace MES
