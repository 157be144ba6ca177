#pragma once

namespace app {

class ScenarioRunner;

// `http METHOD URLPREFIX STATUS BODY`, the scripted HTTP client of each launch, and its record
// `services.http`.
void AddHttpScenarioCommands(ScenarioRunner& runner);

} // namespace app
