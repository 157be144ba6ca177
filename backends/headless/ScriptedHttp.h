#pragma once
// The HTTP client of a scripted run: every request is recorded as the game made it and answered in
// the frame after it was sent, from the script's rules. A rule answers the requests of one method
// whose URL starts with its prefix; the newest matching rule wins, and a request no rule matches finds
// no connection. Status 0 in a rule also means no connection. A replay of a recorded session instead
// holds every request until the script answers it by its number, in the frame it came. Given a live client,
// it records the requests and hands them to that client instead, whose answers the game then gets.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Http.h"

namespace engine {
class Engine;
}

namespace headless {

struct HttpRule {
    std::string method;
    std::string urlPrefix;
    int status = 0;
    std::string body;
};

// What the script has said so far; read at the moment of each request.
struct HttpAnswers {
    std::vector<HttpRule> rules; // oldest first
    // Requests wait for Answer (a recorded session's replay) instead of the rules.
    bool heldForScript = false;
};

class ScriptedHttp : public platform::Http {
public:
    ScriptedHttp(engine::Engine& engine, const HttpAnswers& answers) : engine_(engine), answers_(answers) {}

    void SetLive(platform::Http* live) { live_ = live; }

    std::shared_ptr<platform::HttpExchange> Send(platform::HttpRequest request) override;

    const std::vector<platform::HttpRequest>& Requests() const { return requests_; }

    // Answers the held request with that number (0: the session's first), in the next frame; false when
    // there is no such request waiting.
    bool Answer(size_t number, int status, const std::string& body);

    // The answer the rules give to a request now.
    static platform::HttpAnswer AnswerFor(const HttpAnswers& answers, const platform::HttpRequest& request);

private:
    engine::Engine& engine_;
    const HttpAnswers& answers_;
    platform::Http* live_ = nullptr;
    std::vector<platform::HttpRequest> requests_;
    std::map<size_t, std::shared_ptr<platform::HttpExchange>> held_;
};

} // namespace headless
