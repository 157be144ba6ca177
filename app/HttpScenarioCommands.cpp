#include "app/HttpScenarioCommands.h"

#include <memory>

#include "app/ScenarioRunner.h"
#include "backends/headless/ScriptedHttp.h"

namespace app {

namespace {
// The rules carry over a relaunch; the client and what it recorded belong to one launch.
struct HttpScript {
    headless::HttpAnswers answers;
    std::unique_ptr<headless::ScriptedHttp> service;
};

ScenarioStep ReadHttp(LineReader& r, const std::shared_ptr<HttpScript>& script) {
    headless::HttpRule rule;
    rule.method = r.Word("method");
    if (rule.method != "GET" && rule.method != "POST")
        r.Fail("http takes the method GET or POST, not '" + rule.method + "'");
    rule.urlPrefix = r.Word("URL prefix");
    const long long status = r.Integer("status");
    if (status != 0 && (status < 100 || status > 599))
        r.Fail("an http status is 0 (no connection) or from 100 to 599");
    rule.status = static_cast<int>(status);
    const nlohmann::json body = r.Value("body");
    if (!body.is_string())
        r.Fail("the http body is a quoted string");
    rule.body = body.get<std::string>();
    return [script, rule](ScenarioRunner&) { script->answers.rules.push_back(rule); };
}

nlohmann::json Record(const platform::HttpRequest& request) {
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.headers)
        headers[name] = value;
    return {{"method", request.method}, {"url", request.url}, {"headers", headers}, {"body", request.body}};
}
} // namespace

void AddHttpScenarioCommands(ScenarioRunner& runner) {
    auto script = std::make_shared<HttpScript>();
    runner.AddCommand(
        "http", {false, false, [script](LineReader& r, ScenarioRunner&) { return ReadHttp(r, script); }});
    runner.AddLaunchHook([script, &runner](platform::Services& services) {
        script->service = std::make_unique<headless::ScriptedHttp>(runner.GetEngine(), script->answers);
        services.http = script->service.get();
    });
    runner.AddServiceRecord("http", [script] {
        nlohmann::json requests = nlohmann::json::array();
        if (script->service)
            for (const platform::HttpRequest& request : script->service->Requests())
                requests.push_back(Record(request));
        return requests;
    });
}

} // namespace app
