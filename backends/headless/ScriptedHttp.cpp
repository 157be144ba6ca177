/*
 * Records requests and gets their answers from a live client, from the rules, or from the script
 * by number. Send chooses the path, with a live client taking precedence over holding. A request's
 * number is its index in the recorded list, and Answer uses it to find the held exchange.
 */
#include "backends/headless/ScriptedHttp.h"

#include "engine/Engine.h"
#include "platform/HttpsOnly.h"

namespace headless {

namespace {
constexpr const char* kNoConnection = "Cannot connect to destination host";
}

platform::HttpAnswer ScriptedHttp::AnswerFor(const HttpAnswers& answers,
                                             const platform::HttpRequest& request) {
    // Checked before the rules, so no rule can answer a URL that is not HTTPS.
    if (!platform::IsHttpsUrl(request.url))
        return {0, "", platform::kNotHttpsError};
    for (auto rule = answers.rules.rbegin(); rule != answers.rules.rend(); ++rule) {
        if (rule->method != request.method || !request.url.starts_with(rule->urlPrefix))
            continue;
        // Ends the search instead of moving on, so a newer status 0 rule hides an older 200 rule
        // that also matches.
        if (rule->status == 0)
            break;
        platform::HttpAnswer answer{rule->status, rule->body, ""};
        if (!platform::IsSuccessStatus(rule->status))
            answer.error = platform::HttpStatusError(rule->status);
        return answer;
    }
    return {0, "", kNoConnection};
}

std::shared_ptr<platform::HttpExchange> ScriptedHttp::Send(platform::HttpRequest request) {
    if (live_) {
        requests_.push_back(request);
        return live_->Send(std::move(request));
    }
    auto exchange = std::make_shared<platform::HttpExchange>();
    if (answers_.heldForScript) {
        // The size before the push is this request's index: 0 for the first, 1 for the second.
        held_[requests_.size()] = exchange;
        requests_.push_back(std::move(request));
        return exchange;
    }
    // Answered as the rules stand when it was sent, as a server would have seen it then.
    engine_.PostServiceAnswer(
        [exchange, answer = AnswerFor(answers_, request)] { exchange->Complete(answer); });
    requests_.push_back(std::move(request));
    return exchange;
}

bool ScriptedHttp::Answer(size_t number, int status, const std::string& body) {
    auto it = held_.find(number);
    if (it == held_.end())
        return false;
    platform::HttpAnswer answer{status, body, ""};
    if (status == 0)
        answer.error = kNoConnection;
    else if (!platform::IsSuccessStatus(status))
        answer.error = platform::HttpStatusError(status);
    engine_.PostServiceAnswer([exchange = it->second, answer] { exchange->Complete(answer); });
    // Once erased, a second answer to the same number returns false.
    held_.erase(it);
    return true;
}

} // namespace headless
