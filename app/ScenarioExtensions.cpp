#include "app/ScenarioRunner.h"

#include "app/AdsScenarioCommands.h"
#include "app/AttributionScenarioCommands.h"
#include "app/GameServicesScenarioCommands.h"
#include "app/HttpScenarioCommands.h"
#include "app/MenuScenarioCommands.h"
#include "app/NotificationScenarioCommands.h"
#include "app/PlankCommand.h"
#include "app/ReplayScenarioCommands.h"

namespace app {

// Commands that belong to a piece of the game (its test fixtures, its scripted services) are added
// here, each from a file of its own, so the runner's core stays as it is.
void AddScenarioExtensions(ScenarioRunner& runner) {
    AddPlankCommand(runner);
    AddGameServicesScenarioCommands(runner);
    AddAdsScenarioCommands(runner);
    AddMenuScenarioCommands(runner);
    AddHttpScenarioCommands(runner);
    AddNotificationScenarioCommands(runner);
    AddAttributionScenarioCommands(runner);
    AddReplayScenarioCommands(runner);
}

} // namespace app
