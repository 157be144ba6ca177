#pragma once
// The desktop HTTP client: libcurl's multi interface, driven from the frame loop. Each frame's first
// phase moves every transfer on without blocking and delivers the answers that finished, in the order
// they were asked for. Certificates are checked the standard way (peer and host name); a CA file adds
// the authority of a private platform. Redirects are not followed. Once nothing is in flight, libcurl's
// multi handle is let go with its kept connection, TLS state, authorities and DNS cache: the game's
// requests come minutes apart, and the next one makes a new handle.
//
// libcurl is not linked: the first request starts a thread that loads it (CurlHttpLibrary.h), and
// requests asked for until it is ready wait, in order, and are handed to libcurl in the first frame
// after. The connect timeout counts from the game's request, so the wait is part of it. If the library
// cannot be loaded, the log says why once and every request is answered with an error.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Http.h"

namespace engine {
class Engine;
}

namespace desktop {

struct CurlHttpLibrary;

struct CurlHttpOptions {
    // A PEM file of authorities for a private platform, given to libcurl as its CA file in place of its
    // built-in bundle; empty for the built-in one.
    std::string caFile;
    // The shared library loaded at the first request; tests name a missing one.
    std::string library = "libcurl.so.4";
    // Without a CA file: a folder of authorities named by their subject hash (as `openssl rehash` makes
    // it), given to libcurl alone, so that OpenSSL reads only the authorities a chain names instead of
    // parsing a whole bundle into memory for each connection. Empty for libcurl's built-in folder; when
    // the folder holds no authority under such a name, libcurl's built-in bundle is used.
    std::string caFolder{};
};

class CurlHttp : public platform::Http {
public:
    // libcurl's own default, set on every transfer so that it counts from the game's request.
    static constexpr std::chrono::seconds kConnectTimeout{300};

    // Adds its poll to the engine's first phase; it may outlive the engine, not the other way round.
    CurlHttp(engine::Engine& engine, CurlHttpOptions options);
    // Waits for a load under way to end (milliseconds); requests not yet answered are dropped.
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    std::shared_ptr<platform::HttpExchange> Send(platform::HttpRequest request) override;

    // Moves the transfers on and posts the finished ones' answers; the engine calls it every frame.
    void Poll();
    // Asked for and not yet answered, waiting for the library or not.
    std::size_t InFlight() const { return transfers_.size(); }

private:
    enum class Library { NotLoaded, Loading, Ready, Missing };
    struct Transfer;
    void StartLoading();
    void LibraryLoaded();
    void Start(Transfer& transfer);
    void Finish(Transfer& transfer);
    std::string MissingError() const;

    engine::Engine& engine_;
    CurlHttpOptions options_;
    Library library_ = Library::NotLoaded;
    // Written by the loading thread until loaded_ is set, then the main thread's.
    std::unique_ptr<CurlHttpLibrary> curl_;
    std::string caFolder_;  // the folder in use, empty for libcurl's bundle; written with curl_
    void* multi_ = nullptr; // CURLM, kept out of this header; made when a transfer starts
    std::atomic<bool> loaded_{false};
    std::thread loader_;
    std::vector<std::unique_ptr<Transfer>> transfers_; // in the order they were asked for
    std::shared_ptr<CurlHttp*> self_;
};

} // namespace desktop
