/*
 * Teaches the scenario runner to script HTTP answers and to report the requests a game has made.
 * Reading a line checks it and builds a rule; the step it returns appends that rule to the game's
 * answers only when the step runs. The record turns the service's stored requests into JSON
 * whenever it is asked for.
 */
#include "app/HttpScenarioCommands.h"

#include "app/ScenarioRunner.h"
#include "backends/headless/ScriptedHttp.h"

namespace app {

namespace {
ScenarioStep ReadHttp(LineReader& r, ScenarioRunner&) {
    headless::HttpRule rule;
    rule.method = r.Word("method");
    if (rule.method != "GET" && rule.method != "POST")
        r.Fail("http takes the method GET or POST, not '" + rule.method + "'");
    rule.urlPrefix = r.Word("URL prefix");
    const long long status = r.Integer("status");
    // Checked on the wide integer, before the cast: 4294967496 is refused here, where narrowing it
    // first would turn it into 200.
    if (status != 0 && (status < 100 || status > 599))
        r.Fail("an http status is 0 (no connection) or from 100 to 599");
    rule.status = static_cast<int>(status);
    const nlohmann::json body = r.Value("body");
    if (!body.is_string())
        r.Fail("the http body is a quoted string");
    rule.body = body.get<std::string>();
    return [rule](ScenarioRunner& s) { s.Game().HttpScript().rules.push_back(rule); };
}

nlohmann::json Record(const platform::HttpRequest& request) {
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.headers)
        headers[name] = value;
    return {{"method", request.method}, {"url", request.url}, {"headers", headers}, {"body", request.body}};
}
} // namespace

void AddHttpScenarioCommands(ScenarioRunner& runner) {
    runner.AddCommand("http", {false, false, ReadHttp});
    runner.AddServiceRecord("http", [&runner] {
        nlohmann::json requests = nlohmann::json::array();
        // The pointer is null when the options put another provider in the slot; the record is
        // then an empty array, not an error.
        if (const headless::ScriptedHttp* service = runner.Game().GetHttp())
            for (const platform::HttpRequest& request : service->Requests())
                requests.push_back(Record(request));
        return requests;
    });
}

} // namespace app
