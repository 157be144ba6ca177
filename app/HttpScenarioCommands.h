#pragma once

namespace app {

class ScenarioRunner;

// `http METHOD URLPREFIX STATUS BODY` and the record `services.http`.
void AddHttpScenarioCommands(ScenarioRunner& runner);

} // namespace app
