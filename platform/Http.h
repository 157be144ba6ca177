#pragma once
// The HTTP client: one request at a time is handed over, and its answer comes back later on the main
// thread, in the platform-events phase of a frame after the one that asked. Answers that are ready in
// the same frame are delivered in the order they were asked for. A routine waits for one with
// `co_await engine::WaitFor(*exchange)`; other callers set onComplete.
//
// Requests go over https only: an http URL is answered with an error and never sent. Only a 2xx status
// is success; any other status (a redirect included, which is never followed) is an error whose body
// is kept. Providers never write a URL or a header to the log: both may carry keys.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Routine.h"

namespace platform {

struct HttpRequest {
    std::string method; // "GET", "POST", as sent on the wire
    std::string url;
    // In the order they were set, names as written.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct HttpAnswer {
    int status = 0; // 0 when no answer came (no connection, a refused certificate, a refused URL)
    std::string body;
    // Empty on success; otherwise the client's error text: the status line of an error status, or why
    // no answer came.
    std::string error;
};

class HttpExchange final : public engine::PendingResult {
public:
    bool IsDone() const override { return done_; }
    const HttpAnswer& Answer() const { return answer_; }

    // Called once, on the main thread, when the answer comes.
    std::function<void(const HttpAnswer&)> onComplete;

    // For providers, in the platform-events phase.
    void Complete(HttpAnswer answer) {
        answer_ = std::move(answer);
        done_ = true;
        if (auto call = std::move(onComplete))
            call(answer_);
    }

private:
    HttpAnswer answer_;
    bool done_ = false;
};

class Http {
public:
    virtual ~Http() = default;
    virtual std::shared_ptr<HttpExchange> Send(HttpRequest request) = 0;
};

} // namespace platform
