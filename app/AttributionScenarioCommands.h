#pragma once

namespace app {

class ScenarioRunner;

// `deeplink found|notfound|error direct|deferred VALUE` and the record `services.attribution`.
void AddAttributionScenarioCommands(ScenarioRunner& runner);

} // namespace app
