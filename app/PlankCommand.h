#pragma once

namespace app {

class ScenarioRunner;

// `plank I wood|metal wood|metal`: deals element I of the play screen's column with the halves given,
// pictures included, without drawing from the game's generator (a test fixture).
void AddPlankCommand(ScenarioRunner& runner);

} // namespace app
