/*
 * Lets a scenario choose how the scripted advertising service answers, and records the calls that
 * service received. Words are read and checked when the command is parsed; the returned step
 * changes the script when it runs.
 */
#include "app/AdsScenarioCommands.h"

#include "app/ScenarioRunner.h"
#include "backends/headless/ScriptedAds.h"

namespace app {

namespace {
ScenarioStep ReadAds(LineReader& r, ScenarioRunner&) {
    const std::string what = r.Word("ready, none, video or banner");
    if (what == "ready" || what == "none") {
        const bool load = what == "ready";
        // Holds for later loads as well, until another step changes it.
        return [load](ScenarioRunner& s) { s.Game().AdScript().videosLoad = load; };
    }
    if (what == "video") {
        const std::string outcome = r.Word("reward, close or fail");
        using Video = headless::AdAnswers::Video;
        // Reward is the starting value, so the chain below has to tell it apart from an unknown
        // word: "reward" passes and "rewrd" fails.
        Video video = Video::Reward;
        if (outcome == "close")
            video = Video::Close;
        else if (outcome == "fail")
            video = Video::Fail;
        else if (outcome != "reward")
            r.Fail("ads video takes reward, close or fail");
        return [video](ScenarioRunner& s) { s.Game().AdScript().shownVideo = video; };
    }
    if (what == "banner") {
        const std::string answer = r.Word("ok or fail");
        if (answer != "ok" && answer != "fail")
            r.Fail("ads banner takes ok or fail");
        const bool load = answer == "ok";
        return [load](ScenarioRunner& s) { s.Game().AdScript().bannersLoad = load; };
    }
    // The function has no return after this, so it relies on Fail not coming back.
    r.Fail("ads takes ready, none, video reward|close|fail or banner ok|fail");
}
} // namespace

void AddAdsScenarioCommands(ScenarioRunner& runner) {
    runner.AddCommand("ads", {false, false, ReadAds});
    runner.AddServiceRecord("ads", [&runner] {
        nlohmann::json calls = nlohmann::json::array();
        // Without a scripted service the record is an empty array.
        if (const headless::ScriptedAds* service = runner.Game().GetAds())
            for (const headless::AdCall& call : service->Calls()) {
                nlohmann::json record = {{"op", call.op}};
                // The key is left out for calls without a zone, so a reader must not expect it in
                // each record.
                if (call.zone)
                    record["zone"] = *call.zone;
                calls.push_back(std::move(record));
            }
        return calls;
    });
}

} // namespace app
