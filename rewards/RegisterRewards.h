#pragma once

namespace engine {
class Registry;
}

namespace Tessarin {

// The timed rewards and reminders: the random gift, the notification sender and the reminder controller.
void RegisterRewards(engine::Registry& registry);

} // namespace Tessarin
