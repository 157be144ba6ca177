#include "app/MenuScenarioCommands.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "app/LocalTimeText.h"
#include "app/ScenarioRunner.h"
#include "backends/headless/RecordedAnalytics.h"
#include "backends/headless/RecordedLinks.h"
#include "backends/headless/RecordedNotifications.h"

namespace app {

namespace {
using nlohmann::json;

// The check's answer carries over a relaunch; the services and what they recorded belong to one launch.
struct MenuServicesScript {
    bool analyticsSucceeds = true;
    std::unique_ptr<headless::RecordedAnalytics> analytics;
    std::unique_ptr<headless::RecordedNotifications> notifications;
    std::unique_ptr<headless::RecordedLinks> links;
};

json NotificationRecord(const headless::RecordedNotifications::Request& request) {
    using Op = headless::RecordedNotifications::Request::Op;
    const platform::Notification& n = request.notification;
    switch (request.op) {
    case Op::CancelAll:
        return {{"op", "cancelAll"}};
    case Op::Cancel:
        return {{"op", "cancel"}, {"id", n.id}};
    case Op::Send:
        break;
    }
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
} // namespace

void AddMenuScenarioCommands(ScenarioRunner& runner) {
    auto script = std::make_shared<MenuServicesScript>();
    runner.AddCommand("analytics", {false, false, [script](LineReader& r, ScenarioRunner&) -> ScenarioStep {
                                        std::string answer = r.Word("ok or fail");
                                        if (answer != "ok" && answer != "fail")
                                            r.Fail("analytics takes ok or fail");
                                        bool succeeds = answer == "ok";
                                        return [script, succeeds](ScenarioRunner&) {
                                            script->analyticsSucceeds = succeeds;
                                            if (script->analytics)
                                                script->analytics->SetChecksSucceed(succeeds);
                                        };
                                    }});
    runner.AddLaunchHook([script, &runner](platform::Services& services) {
        script->analytics = std::make_unique<headless::RecordedAnalytics>(runner.GetEngine());
        script->analytics->SetChecksSucceed(script->analyticsSucceeds);
        script->notifications = std::make_unique<headless::RecordedNotifications>();
        script->links = std::make_unique<headless::RecordedLinks>();
        services.analytics = script->analytics.get();
        services.notifications = script->notifications.get();
        services.links = script->links.get();
    });
    runner.AddServiceRecord("analytics", [script] {
        json records = json::array();
        if (script->analytics)
            for (const auto& event : script->analytics->Events())
                records.push_back({{"event", event.name}, {"params", event.params}});
        return records;
    });
    runner.AddServiceRecord("notifications", [script] {
        json records = json::array();
        if (script->notifications)
            for (const auto& request : script->notifications->Requests())
                records.push_back(NotificationRecord(request));
        return records;
    });
    runner.AddServiceRecord("links", [script] {
        json records = json::array();
        if (script->links)
            for (const auto& url : script->links->Opened())
                records.push_back(url);
        return records;
    });
}

} // namespace app
