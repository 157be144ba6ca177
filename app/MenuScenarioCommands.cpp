/*
 * Gives scenarios the command that scripts the analytics checks, and the records of what the
 * menu's services were asked to do. Each record callback asks the runner for the game when it is
 * called, so it shows the service as it is then, and returns an array in the order the service
 * lists its entries.
 */
#include "app/MenuScenarioCommands.h"

#include <string>

#include "app/LocalTimeText.h"
#include "app/ScenarioRunner.h"
#include "backends/headless/RecordedAnalytics.h"
#include "backends/headless/RecordedLinks.h"
#include "backends/headless/RecordedNotifications.h"

namespace app {

namespace {
using nlohmann::json;

json NotificationRecord(const headless::RecordedNotifications::Request& request) {
    using Op = headless::RecordedNotifications::Request::Op;
    const platform::Notification& n = request.notification;
    // A record holds just what its operation uses: cancelling all has no id, a cancel has only the
    // id, and a send falls out of the switch to the full form below.
    switch (request.op) {
    case Op::CancelAll:
        return {{"op", "cancelAll"}};
    case Op::Cancel:
        return {{"op", "cancel"}, {"id", n.id}};
    case Op::Send:
        break;
    }
    // The fire time is local, so this text depends on the process's time zone. repeatInterval is
    // present even for a notification that does not repeat, as null; both arms are made json
    // because a conditional needs one common type.
    return {{"op", "send"},
            {"id", n.id},
            {"title", n.title},
            {"text", n.text},
            {"smallIcon", n.smallIcon},
            {"channel", n.channel},
            {"intentData", n.intentData},
            {"fireTime", app::LocalTimeText(n.fireTime)},
            {"repeatInterval", n.repeatIntervalSeconds ? json(*n.repeatIntervalSeconds) : json(nullptr)}};
}

ScenarioStep ReadAnalytics(LineReader& r, ScenarioRunner&) {
    std::string answer = r.Word("ok or fail");
    if (answer != "ok" && answer != "fail")
        r.Fail("analytics takes ok or fail");
    bool succeeds = answer == "ok";
    // The answer is kept by value, since the word read from the line is gone when the step runs.
    return [succeeds](ScenarioRunner& s) { s.Game().SetAnalyticsChecksSucceed(succeeds); };
}
} // namespace

void AddMenuScenarioCommands(ScenarioRunner& runner) {
    runner.AddCommand("analytics", {false, false, ReadAnalytics});
    runner.AddServiceRecord("analytics", [&runner] {
        json records = json::array();
        // Null when the options replaced the scripted service; the array then stays empty, as in
        // the two records below.
        if (const headless::RecordedAnalytics* analytics = runner.Game().GetAnalytics())
            for (const auto& event : analytics->Events())
                records.push_back({{"event", event.name}, {"params", event.params}});
        return records;
    });
    runner.AddServiceRecord("notifications", [&runner] {
        json records = json::array();
        if (const headless::RecordedNotifications* notifications = runner.Game().GetNotifications())
            for (const auto& request : notifications->Requests())
                records.push_back(NotificationRecord(request));
        return records;
    });
    runner.AddServiceRecord("links", [&runner] {
        json records = json::array();
        if (const headless::RecordedLinks* links = runner.Game().GetLinks())
            for (const auto& url : links->Opened())
                records.push_back(url);
        return records;
    });
}

} // namespace app
