/*
 * Lets a scenario deliver a deep link to the scripted attribution service and records the lines
 * that service collected. The event is built while the command is parsed, and the returned step
 * carries its own copy until it runs.
 */
#include "app/AttributionScenarioCommands.h"

#include "app/ScenarioRunner.h"
#include "backends/headless/ScriptedAttribution.h"

namespace app {

namespace {
ScenarioStep ReadDeepLink(LineReader& r, ScenarioRunner&) {
    platform::DeepLinkEvent event;
    const std::string status = r.Word("status");
    if (status == "found")
        event.status = platform::DeepLinkStatus::Found;
    else if (status == "notfound")
        event.status = platform::DeepLinkStatus::NotFound;
    else if (status == "error")
        event.status = platform::DeepLinkStatus::Error;
    else
        r.Fail("deeplink takes the status found, notfound or error, not '" + status + "'");
    const std::string how = r.Word("direct or deferred");
    if (how != "direct" && how != "deferred")
        r.Fail("deeplink takes direct or deferred, not '" + how + "'");
    // "deeplink found deferred shop" gives the status Found, deferred true and the value "shop".
    event.deferred = how == "deferred";
    // The value is read for each status, so notfound and error need one too.
    event.value = r.Word("value");
    return [event](ScenarioRunner& s) {
        // The service is looked up when the step runs, because the game it belongs to is reached
        // through the runner at that moment.
        headless::ScriptedAttribution* service = s.Game().GetAttribution();
        if (!service)
            throw ScenarioFailure{"deeplink: this run's attribution service is not the scripted one"};
        service->Deliver(event);
    };
}
} // namespace

void AddAttributionScenarioCommands(ScenarioRunner& runner) {
    runner.AddCommand("deeplink", {true, false, ReadDeepLink});
    runner.AddServiceRecord("attribution", [&runner] {
        nlohmann::json lines = nlohmann::json::array();
        // A run with another attribution service records an empty array instead of failing.
        if (const headless::ScriptedAttribution* service = runner.Game().GetAttribution())
            for (const headless::AttributionLine& line : service->Lines())
                lines.push_back({{"tag", line.tag}, {"text", line.text}});
        return lines;
    });
}

} // namespace app
