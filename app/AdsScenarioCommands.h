#pragma once

namespace app {

class ScenarioRunner;

// `ads ready|none`, `ads video reward|close|fail`, `ads banner ok|fail`, the scripted advertising
// service of each launch, and its record `services.ads`.
void AddAdsScenarioCommands(ScenarioRunner& runner);

} // namespace app
