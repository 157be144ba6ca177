#include "app/GameServicesScenarioCommands.h"

#include <memory>

#include "app/ScenarioRunner.h"
#include "app/StateDump.h"
#include "backends/headless/RecordedGameServices.h"

namespace app {

namespace {
// The sign-in answer carries over a relaunch; the client and what it recorded belong to one launch.
struct GameServicesScript {
    bool signInSucceeds = true;
    std::unique_ptr<headless::RecordedGameServices> client;
};

template <class F> nlohmann::json Records(const GameServicesScript& script, F each) {
    nlohmann::json records = nlohmann::json::array();
    if (script.client)
        each(*script.client, records);
    return records;
}
} // namespace

void AddGameServicesScenarioCommands(ScenarioRunner& runner) {
    auto script = std::make_shared<GameServicesScript>();
    runner.AddCommand("signin", {false, false, [script](LineReader& r, ScenarioRunner&) -> ScenarioStep {
                                     std::string answer = r.Word("ok or fail");
                                     if (answer != "ok" && answer != "fail")
                                         r.Fail("signin takes ok or fail");
                                     bool succeeds = answer == "ok";
                                     return [script, succeeds](ScenarioRunner&) {
                                         script->signInSucceeds = succeeds;
                                         if (script->client)
                                             script->client->SetSignInSucceeds(succeeds);
                                     };
                                 }});
    runner.AddLaunchHook([script, &runner](platform::Services& services) {
        script->client = std::make_unique<headless::RecordedGameServices>(runner.GetEngine());
        script->client->SetSignInSucceeds(script->signInSucceeds);
        services.gameServices = script->client.get();
    });
    runner.AddServiceRecord("leaderboard", [script] {
        return Records(*script, [](const headless::RecordedGameServices& c, nlohmann::json& out) {
            for (const auto& report : c.Leaderboard())
                out.push_back({{"board", report.board}, {"score", report.score}});
        });
    });
    runner.AddServiceRecord("achievements", [script] {
        return Records(*script, [](const headless::RecordedGameServices& c, nlohmann::json& out) {
            for (const auto& report : c.Achievements())
                out.push_back({{"id", report.id}, {"progress", DoubleJson(report.percent)}});
        });
    });
    runner.AddServiceRecord("screens", [script] {
        return Records(*script, [](const headless::RecordedGameServices& c, nlohmann::json& out) {
            for (const auto& screen : c.Screens())
                out.push_back(screen);
        });
    });
}

} // namespace app
