#pragma once

namespace app {

class ScenarioRunner;

// The scripted local-notification service's events: `launchnotification ID` and `notification ID`.
void AddNotificationScenarioCommands(ScenarioRunner& runner);

} // namespace app
