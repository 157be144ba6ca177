#pragma once
// The desktop HTTP client: libcurl's multi interface, driven from the frame loop. Each frame's first
// phase moves every transfer on without blocking (no thread of ours) and delivers the answers that
// finished, in the order they were asked for. Certificates are checked the standard way (peer and
// host name); a CA file adds the authority of a private platform. Redirects are not followed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Http.h"

namespace engine {
class Engine;
}

namespace desktop {

struct CurlHttpOptions {
    // A PEM file of authorities for a private platform, given to libcurl as its CA file in place of its
    // built-in bundle; empty for the built-in one.
    std::string caFile;
};

class CurlHttp : public platform::Http {
public:
    // Adds its poll to the engine's first phase; it may outlive the engine, not the other way round.
    CurlHttp(engine::Engine& engine, CurlHttpOptions options);
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    std::shared_ptr<platform::HttpExchange> Send(platform::HttpRequest request) override;

    // Moves the transfers on and posts the finished ones' answers; the engine calls it every frame.
    void Poll();
    std::size_t InFlight() const { return transfers_.size(); }

private:
    struct Transfer;
    void Finish(Transfer& transfer);

    engine::Engine& engine_;
    CurlHttpOptions options_;
    void* multi_ = nullptr;                            // CURLM, kept out of this header
    std::vector<std::unique_ptr<Transfer>> transfers_; // in the order they were asked for
    std::shared_ptr<CurlHttp*> self_;
};

} // namespace desktop
