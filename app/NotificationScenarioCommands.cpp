/*
 * Lets a scenario open the game from a notification or deliver one while it runs. Both commands
 * read an id in the same way; the first step stores it for the next launch, the second hands it to
 * the running game.
 */
#include "app/NotificationScenarioCommands.h"

#include <cstdint>
#include <limits>

#include "app/ScenarioRunner.h"

namespace app {

namespace {
int32_t NotificationId(LineReader& r) {
    long long id = r.Integer("notification id");
    // Compared while still 64 bits wide: 4294967297 would otherwise be cut down to 1 and name
    // another notification.
    if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max())
        r.Fail("a notification id must fit 32 bits");
    return static_cast<int32_t>(id);
}

ScenarioStep ReadLaunchNotification(LineReader& r, ScenarioRunner&) {
    int32_t id = NotificationId(r);
    return [id](ScenarioRunner& s) { s.Game().SetLaunchNotification(id); };
}

ScenarioStep ReadNotification(LineReader& r, ScenarioRunner&) {
    int32_t id = NotificationId(r);
    return [id](ScenarioRunner& s) { s.Game().DeliverNotification(id); };
}
} // namespace

void AddNotificationScenarioCommands(ScenarioRunner& runner) {
    runner.AddCommand("launchnotification", {false, false, ReadLaunchNotification});
    runner.AddCommand("notification", {true, false, ReadNotification});
}

} // namespace app
