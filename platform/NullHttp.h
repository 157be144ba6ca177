#pragma once
// The HTTP client of a build or a run that has none: every request is answered, in the next frame, as
// a request that found no connection, and one line (its method, never its URL) goes to the log.
#include "platform/Http.h"

namespace engine {
class Engine;
}

namespace platform {

class NullHttp : public Http {
public:
    explicit NullHttp(engine::Engine& engine) : engine_(engine) {}

    std::shared_ptr<HttpExchange> Send(HttpRequest request) override;

private:
    engine::Engine& engine_;
};

} // namespace platform
