#pragma once

namespace app {

class ScenarioRunner;

// `signin ok|fail`, and the game-services records of the dump: `services.leaderboard`,
// `services.achievements` and `services.screens`.
void AddGameServicesScenarioCommands(ScenarioRunner& runner);

} // namespace app
