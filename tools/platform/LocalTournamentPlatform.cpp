// The local tournament platform: a small HTTPS server on loopback that plays the maker's version
// resource and the platform's participations resource, so that a person and the tests can play a
// tournament on this machine. It hands out tournament links and shows the reports it accepted.
//
//   local_tournament_platform --cert server.pem --key server.key [--port 8443] [--version 0.1]
//                     [--status 200] [--tournament 1042] [--company-key K --game-key K
//                     --validation-key K]
//
// It prints "listening on https://127.0.0.1:PORT" once it is ready (PORT 0 picks a free one).
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/platform/ReportCheck.h"

namespace {

// The participation id stands between these two. The route and RawSegment both build on them, so
// they stay in step.
constexpr const char* kParticipations = "/api/v1/Participations/";
constexpr const char* kValidations = "/Validations";

// Filled from the command line in main. `status` and `answer` apply to accepted reports only; a
// refused one gets 400 whatever they say.
struct Options {
    std::string cert, key;
    int port = 8443;
    std::string version = "0.1";
    int status = 200;
    std::string answer = "{}";
    std::string tournament = "1042";
    platform_tool::PlatformKeys keys{"00000000-0000-4000-8000-00000000c0de",
                                     "00000000-0000-4000-8000-00000000ca3e",
                                     "00000000-0000-4000-8000-0000000000a1"};
};

// The server runs its handlers on several threads, so the shared state is protected: `mutex_`
// guards the report list, the link counter is atomic, and the options are only read. The handlers
// keep `this`, so a Platform must live as long as the server is serving.
class Platform {
public:
    explicit Platform(const Options& options) : options_(options) {}

    void Routes(httplib::Server& server) {
        server.Get("/version.txt", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(options_.version, "text/plain");
        });
        // The pattern also matches ids with a slash in them, so these reach Report and get a 400
        // with a reason instead of a plain 404.
        server.Post(std::string(kParticipations) + "(.+)" + kValidations,
                    [this](const httplib::Request& req, httplib::Response& res) { Report(req, res); });
        // Each fetch uses up a participation number, so loading this address twice gives two
        // different links.
        server.Get("/links", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(NewLink().dump(), "application/json");
        });
        server.Get("/reports", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.set_content(reports_.dump(), "application/json");
        });
        server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(Page(), "text/html; charset=utf-8");
        });
    }

private:
    // The participation segment exactly as it was sent, from the raw request target.
    static std::string RawSegment(const std::string& target) {
        // The library decodes percent escapes in `path` but not in `target`, so an escaped id
        // stays as the client wrote it. The query is cut off first:
        // "/api/v1/Participations/1042_p1/Validations?x=1" gives "1042_p1".
        std::string path = target.substr(0, target.find('?'));
        const std::string prefix = kParticipations, suffix = kValidations;
        // The length test keeps prefix and suffix from sharing a slash.
        // "/api/v1/Participations/Validations" has 34 characters and passes both other tests, but
        // 34 - 23 - 12 would wrap around below zero.
        if (path.size() < prefix.size() + suffix.size() || !path.starts_with(prefix) ||
            !path.ends_with(suffix))
            return {};
        return path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    }

    // Checks a report, stores it if it is accepted, then answers. A refused report is printed and
    // answered but never reaches the list.
    void Report(const httplib::Request& req, httplib::Response& res) {
        const std::string segment = RawSegment(req.target);
        // An empty optional means accepted. CheckReport runs only for an id that is one non-empty
        // segment; RawSegment's empty result for a malformed path ends here as a refusal too.
        std::optional<std::string> refusal =
            segment.empty() || segment.find('/') != std::string::npos
                ? std::optional<std::string>("the participation id is not one path segment")
                : platform_tool::CheckReport(req.body, segment, options_.keys);
        if (refusal) {
            std::cout << "refused a report: " << *refusal << std::endl;
            res.status = 400;
            res.set_content(nlohmann::json{{"error", *refusal}}.dump(), "application/json");
            return;
        }
        // Three headers are kept for /reports; others, such as Host, are dropped.
        nlohmann::json headers = nlohmann::json::object();
        for (const auto& [name, value] : req.headers)
            if (name == "Accept" || name == "Content-Type" || name == "Content-Length")
                headers[name] = value;
        {
            // The lock covers only the append, so a slow console or reply does not hold up the
            // other handlers.
            std::lock_guard lock(mutex_);
            reports_.push_back({{"target", req.target},
                                {"headers", headers},
                                {"body", req.body},
                                {"answered", options_.status}});
        }
        std::cout << "accepted a report for " << segment << ", answered " << options_.status << std::endl;
        // The report is already stored at this point, so with --status 500 each further attempt by
        // a client still adds an entry to /reports.
        res.status = options_.status;
        // A redirect leads somewhere that answers success, so a client that followed it would show.
        if (options_.status >= 300 && options_.status <= 399)
            res.set_header("Location", "/version.txt");
        res.set_content(options_.answer, "application/json");
    }

    nlohmann::json NewLink() {
        // The increment and the read are one atomic step, so two requests at once cannot get the
        // same number. The first link carries "1042_p1", the next "1042_p2"; the count starts over
        // with each run.
        const std::string value = options_.tournament + "_p" + std::to_string(++participations_);
        return {{"deep_link_value", value}, {"url", "tessarin://tournament?deep_link_value=" + value}};
    }

    std::string Page() {
        std::string page = "<!doctype html><title>Local tournament platform</title><h1>Tournament " +
                           Escape(options_.tournament) +
                           "</h1><p><a href=\"/links\">A new tournament link</a> (start the game with it: "
                           "<code>tessarin --deep-link VALUE</code>)</p><h2>Reports</h2><ol>";
        // Held until the page is returned, since a report added during the loop could move the
        // array's storage.
        std::lock_guard lock(mutex_);
        for (const auto& report : reports_)
            page += "<li><code>" + Escape(report["target"].get<std::string>()) + "</code> " +
                    Escape(report["body"].get<std::string>()) + "</li>";
        return page + "</ol>";
    }

    // Request targets and bodies are text from the client and would otherwise be read as markup.
    // Each character is handled once, so the "&" of an inserted entity is not escaped again: "<a>"
    // becomes "&lt;a&gt;". Bytes of UTF-8 letters pass unchanged.
    static std::string Escape(const std::string& text) {
        std::string out;
        for (char c : text) {
            switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
            }
        }
        return out;
    }

    // A reference, not a copy: the options must outlive the platform, which main ensures by
    // declaring them first.
    const Options& options_;
    std::mutex mutex_;
    nlohmann::json reports_ = nlohmann::json::array();
    std::atomic<int> participations_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App cli{"The local tournament platform: version resource and participations over HTTPS"};
    cli.add_option("--cert", options.cert, "the server's certificate (PEM)")->required();
    cli.add_option("--key", options.key, "the server's private key (PEM)")->required();
    cli.add_option("--port", options.port, "the loopback port; 0 picks a free one");
    cli.add_option("--version", options.version, "the text the version resource answers");
    cli.add_option("--status", options.status, "the status an accepted report is answered with");
    cli.add_option("--answer", options.answer, "the body an accepted report is answered with");
    cli.add_option("--tournament", options.tournament, "the tournament id of the links handed out");
    cli.add_option("--company-key", options.keys.companyKey,
                   "the key a report's companyPrivateKey must hold");
    cli.add_option("--game-key", options.keys.gameKey, "the key a report's gamePrivateKey must hold");
    cli.add_option("--validation-key", options.keys.validationKey,
                   "the key a report's validationKey must hold");
    // Returns from main by itself on a bad option, a missing required one or --help.
    CLI11_PARSE(cli, argc, argv);

    httplib::SSLServer server(options.cert.c_str(), options.key.c_str());
    // A certificate or key that cannot be loaded shows up here and not as an exception, so it is
    // tested before a port is taken.
    if (!server.is_valid()) {
        std::cerr << "local_tournament_platform: cannot use the certificate " << options.cert << " and key "
                  << options.key << '\n';
        return 1;
    }
    Platform platform(options);
    platform.Routes(server);
    // Brings two kinds of result to one: bind_to_any_port returns the port it found or a negative
    // number, bind_to_port only says whether it worked. `port` is then the real port, or below
    // zero on failure.
    const int port = options.port == 0 ? server.bind_to_any_port("127.0.0.1")
                                       : (server.bind_to_port("127.0.0.1", options.port) ? options.port : -1);
    if (port < 0) {
        std::cerr << "local_tournament_platform: cannot listen on 127.0.0.1:" << options.port << '\n';
        return 1;
    }
    // Comes after the bind, when the port is known, and is flushed so that a program reading this
    // output through a pipe gets it before the next call blocks.
    std::cout << "listening on https://127.0.0.1:" << port << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}
