/*
 * Returns an exchange that is still open and posts its completion; the posted answer shares
 * ownership, so the exchange lives until then.
 */
#include "platform/NullHttp.h"

#include "engine/Engine.h"

namespace platform {

namespace {
constexpr const char* kNoService = "No HTTP service";
}

std::shared_ptr<HttpExchange> NullHttp::Send(HttpRequest request) {
    engine_.GetLog().Write(std::string(kNoService) + ": " + request.method);
    auto exchange = std::make_shared<HttpExchange>();
    engine_.PostServiceAnswer([exchange] { exchange->Complete(HttpAnswer{0, "", kNoService}); });
    return exchange;
}

} // namespace platform
