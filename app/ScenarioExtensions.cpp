#include "app/ScenarioRunner.h"

namespace app {

// Commands that belong to a piece of the game (its test fixtures, its scripted services) are added
// here, each from a file of its own, so the runner's core stays as it is.
void AddScenarioExtensions(ScenarioRunner&) {}

} // namespace app
