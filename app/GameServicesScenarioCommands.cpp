/*
 * Gives scenarios a step that sets the sign-in answer, and adds three lists of what the game sent
 * to its recorded game services. The step is checked when it is read and acts on the game when it
 * runs. The lists are built afresh at each request from the client the game has at that moment.
 */
#include "app/GameServicesScenarioCommands.h"

#include "app/ScenarioRunner.h"
#include "app/StateDump.h"
#include "backends/headless/RecordedGameServices.h"

namespace app {

namespace {
ScenarioStep ReadSignIn(LineReader& r, ScenarioRunner&) {
    std::string answer = r.Word("ok or fail");
    // Any other word is refused here, so the step itself needs to carry only a bool.
    if (answer != "ok" && answer != "fail")
        r.Fail("signin takes ok or fail");
    bool succeeds = answer == "ok";
    return [succeeds](ScenarioRunner& s) { s.Game().SetSignInSucceeds(succeeds); };
}

// Hands the client and an empty array to `each`, which appends its records. Without a recorded
// client, as when the caller supplied its own service, the result is an empty array and not null.
template <class F> nlohmann::json Records(ScenarioRunner& runner, F each) {
    nlohmann::json records = nlohmann::json::array();
    if (const headless::RecordedGameServices* client = runner.Game().GetGameServices())
        each(*client, records);
    return records;
}
} // namespace

void AddGameServicesScenarioCommands(ScenarioRunner& runner) {
    runner.AddCommand("signin", {false, false, ReadSignIn});
    runner.AddServiceRecord("leaderboard", [&runner] {
        return Records(runner, [](const headless::RecordedGameServices& c, nlohmann::json& out) {
            for (const auto& report : c.Leaderboard())
                out.push_back({{"board", report.board}, {"score", report.score}});
        });
    });
    runner.AddServiceRecord("achievements", [&runner] {
        return Records(runner, [](const headless::RecordedGameServices& c, nlohmann::json& out) {
            for (const auto& report : c.Achievements())
                out.push_back({{"id", report.id}, {"progress", DoubleJson(report.percent)}});
        });
    });
    runner.AddServiceRecord("screens", [&runner] {
        return Records(runner, [](const headless::RecordedGameServices& c, nlohmann::json& out) {
            for (const auto& screen : c.Screens())
                out.push_back(screen);
        });
    });
}

} // namespace app
