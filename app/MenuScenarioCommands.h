#pragma once

namespace app {

class ScenarioRunner;

// The services the main menu's start-up and buttons reach: `analytics ok|fail`, and the records
// `services.analytics`, `services.notifications` and `services.links`.
void AddMenuScenarioCommands(ScenarioRunner& runner);

} // namespace app
