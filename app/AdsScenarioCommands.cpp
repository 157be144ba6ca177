#include "app/AdsScenarioCommands.h"

#include <memory>

#include "app/ScenarioRunner.h"
#include "backends/headless/ScriptedAds.h"

namespace app {

namespace {
// The answers carry over a relaunch; the service and what it recorded belong to one launch.
struct AdsScript {
    headless::AdAnswers answers;
    std::unique_ptr<headless::ScriptedAds> service;
};

ScenarioStep ReadAds(LineReader& r, const std::shared_ptr<AdsScript>& script) {
    const std::string what = r.Word("ready, none, video or banner");
    if (what == "ready" || what == "none") {
        const bool load = what == "ready";
        return [script, load](ScenarioRunner&) { script->answers.videosLoad = load; };
    }
    if (what == "video") {
        const std::string outcome = r.Word("reward, close or fail");
        using Video = headless::AdAnswers::Video;
        Video video = Video::Reward;
        if (outcome == "close")
            video = Video::Close;
        else if (outcome == "fail")
            video = Video::Fail;
        else if (outcome != "reward")
            r.Fail("ads video takes reward, close or fail");
        return [script, video](ScenarioRunner&) { script->answers.shownVideo = video; };
    }
    if (what == "banner") {
        const std::string answer = r.Word("ok or fail");
        if (answer != "ok" && answer != "fail")
            r.Fail("ads banner takes ok or fail");
        const bool load = answer == "ok";
        return [script, load](ScenarioRunner&) { script->answers.bannersLoad = load; };
    }
    r.Fail("ads takes ready, none, video reward|close|fail or banner ok|fail");
}
} // namespace

void AddAdsScenarioCommands(ScenarioRunner& runner) {
    auto script = std::make_shared<AdsScript>();
    runner.AddCommand(
        "ads", {false, false, [script](LineReader& r, ScenarioRunner&) { return ReadAds(r, script); }});
    runner.AddLaunchHook([script, &runner](platform::Services& services) {
        script->service = std::make_unique<headless::ScriptedAds>(runner.GetEngine(), script->answers);
        services.ads = script->service.get();
    });
    runner.AddServiceRecord("ads", [script] {
        nlohmann::json calls = nlohmann::json::array();
        if (script->service)
            for (const headless::AdCall& call : script->service->Calls()) {
                nlohmann::json record = {{"op", call.op}};
                if (call.zone)
                    record["zone"] = *call.zone;
                calls.push_back(std::move(record));
            }
        return calls;
    });
}

} // namespace app
