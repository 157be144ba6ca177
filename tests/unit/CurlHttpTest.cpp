// The desktop HTTP client against the local tournament platform on loopback.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "app/HeadlessGame.h"
#include "backends/desktop/CurlHttp.h"
#include "engine/Engine.h"
#include "platform/HttpsOnly.h"
#include "platform/Services.h"
#include "tests/support/LocalPlatformServer.h"
#include "tests/support/TempFolder.h"

namespace {

using test_support::LocalPlatformServer;

const char* kReport = R"({"companyPrivateKey":"00000000-0000-4000-8000-00000000c0de",)"
                      R"("gamePrivateKey":"00000000-0000-4000-8000-00000000ca3e","participationId":"p 77",)"
                      R"("validationKey":"00000000-0000-4000-8000-0000000000a1","tournamentId":"1042",)"
                      R"("score":57,"duration":83.46,"parameters":[{"score":425,"seconds":60}]})";
const char* kReportPath = "/api/v1/Participations/p%2077/Validations";

platform::HttpRequest Report(std::string url) {
    return {"POST",
            std::move(url),
            {{"Accept", "application/json"}, {"Content-Type", "application/json; charset=UTF-8"}},
            kReport};
}

class CurlHttpTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        certs_ = new test_support::TempFolder("tessarin-certs");
        test_support::MakeTestCertificates(certs_->Path());
    }
    static void TearDownTestSuite() {
        delete certs_;
        certs_ = nullptr;
    }
    static const std::filesystem::path& Certs() { return certs_->Path(); }
    static std::string CaFile() { return (Certs() / "ca.pem").string(); }

    // Runs frames until the answer is in; its frame count is kept for the test to look at.
    platform::HttpAnswer Await(desktop::CurlHttp& http, platform::HttpRequest request) {
        auto exchange = http.Send(std::move(request));
        EXPECT_FALSE(exchange->IsDone()) << "answered inside the call that asked";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!exchange->IsDone() && std::chrono::steady_clock::now() < deadline) {
            engine_.Frame(1.0 / 60, 1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(exchange->IsDone()) << "no answer within 20 s";
        return exchange->Answer();
    }

    nlohmann::json Reports(desktop::CurlHttp& http, const LocalPlatformServer& server) {
        platform::HttpAnswer answer = Await(http, {"GET", server.Url("/reports"), {}, ""});
        EXPECT_EQ(answer.error, "");
        return nlohmann::json::parse(answer.body);
    }

    engine::Registry registry_;
    platform::Services services_;
    engine::Engine engine_{registry_, services_, nullptr};

private:
    static inline test_support::TempFolder* certs_ = nullptr;
};

TEST_F(CurlHttpTest, AcceptedReportArrivesWithItsBodyAndHeadersAsSent) {
    LocalPlatformServer server(Certs(), "server", {"--answer", "{\"ok\":true}"});
    desktop::CurlHttp http(engine_, {CaFile()});

    platform::HttpAnswer answer = Await(http, Report(server.Url(kReportPath)));
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "{\"ok\":true}");

    nlohmann::json reports = Reports(http, server);
    ASSERT_EQ(reports.size(), 1u) << reports.dump();
    EXPECT_EQ(reports[0]["target"], kReportPath);
    EXPECT_EQ(reports[0]["body"], kReport);
    EXPECT_EQ(reports[0]["headers"]["Accept"], "application/json");
    EXPECT_EQ(reports[0]["headers"]["Content-Type"], "application/json; charset=UTF-8");
    EXPECT_EQ(http.InFlight(), 0u);
}

TEST_F(CurlHttpTest, VersionResourceAnswersItsText) {
    LocalPlatformServer server(Certs(), "server", {"--version", "1.10"});
    desktop::CurlHttp http(engine_, {CaFile()});
    platform::HttpAnswer answer = Await(http, {"GET", server.Url("/version.txt", "localhost"), {}, ""});
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(answer.body, "1.10");
}

// Any status outside 2xx is an error that keeps its body: the platform's chosen answer to an accepted
// report, a redirect (never followed), and its own refusal of a report it cannot accept.
TEST_F(CurlHttpTest, StatusOutsideSuccessIsAnErrorWithItsBody) {
    struct Row {
        std::vector<std::string> options;
        const char* body;
        int status;
        const char* error;
        const char* answered;
    };
    const Row rows[] = {
        {{"--status", "500", "--answer", "{\"error\":\"down\"}"},
         kReport,
         500,
         "HTTP/1.1 500 Internal Server Error",
         "{\"error\":\"down\"}"},
        {{"--status", "302", "--answer", "moved"}, kReport, 302, "HTTP/1.1 302 Found", "moved"},
        {{}, "{\"score\":57}", 400, "HTTP/1.1 400 Bad Request", "members"},
    };
    for (const Row& row : rows) {
        LocalPlatformServer server(Certs(), "server", row.options);
        desktop::CurlHttp http(engine_, {CaFile()});
        platform::HttpRequest request = Report(server.Url(kReportPath));
        request.body = row.body;
        platform::HttpAnswer answer = Await(http, request);
        EXPECT_EQ(answer.status, row.status);
        EXPECT_EQ(answer.error, row.error);
        EXPECT_NE(answer.body.find(row.answered), std::string::npos) << answer.body;
    }
}

// Nothing listens on the port: an error with no status and no body, whose text names no part of the
// URL after the host (where keys travel).
TEST_F(CurlHttpTest, NoConnectionIsAnErrorThatKeepsTheUrlOutOfItsText) {
    int port = 0;
    {
        LocalPlatformServer gone(Certs(), "server");
        port = gone.Port();
    }
    desktop::CurlHttp http(engine_, {CaFile()});
    const std::string secret = "0f3c9a1e-key-in-the-url";
    platform::HttpAnswer answer = Await(
        http,
        {"GET", "https://127.0.0.1:" + std::to_string(port) + "/v/" + secret + "?key=" + secret, {}, ""});
    EXPECT_NE(answer.error, "");
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.body, "");
    EXPECT_EQ(answer.error.find(secret), std::string::npos) << answer.error;
}

// Each refused certificate beside the one that is trusted, so a refusal is the certificate's doing,
// with the authority given as a CA file and as a hashed CA folder, and with neither (the system's); a
// folder with no hashed authority leaves the system's bundle in use.
TEST_F(CurlHttpTest, CertificatesAreCheckedTheStandardWay) {
    enum class Trust { File, Folder, UnhashedFolder, System };
    struct Row {
        const char* cert;
        const char* host;
        Trust trust;
        bool accepted;
    };
    const Row rows[] = {
        {"server", "127.0.0.1", Trust::File, true},
        {"server", "localhost", Trust::File, true},
        {"unknown", "127.0.0.1", Trust::File, false},
        {"wrong-host", "127.0.0.1", Trust::File, false},
        {"wrong-host", "localhost", Trust::File, false},
        {"expired", "127.0.0.1", Trust::File, false},
        {"server", "127.0.0.1", Trust::Folder, true},
        {"server", "localhost", Trust::Folder, true},
        {"unknown", "127.0.0.1", Trust::Folder, false},
        {"wrong-host", "localhost", Trust::Folder, false},
        {"expired", "127.0.0.1", Trust::Folder, false},
        {"server", "127.0.0.1", Trust::UnhashedFolder, false},
        {"server", "127.0.0.1", Trust::System, false}, // the local authority is not the system's
    };
    const test_support::TempFolder unhashed("tessarin-unhashed-authorities");
    std::filesystem::copy_file(CaFile(), unhashed.Path() / "ca.pem");
    const char* trustNames[] = {"the CA file", "the CA folder", "a folder of it unhashed", "the system's"};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.cert) + " at " + row.host + " trusting " +
                     trustNames[static_cast<int>(row.trust)]);
        desktop::CurlHttpOptions options;
        if (row.trust == Trust::File)
            options.caFile = CaFile();
        else if (row.trust == Trust::Folder)
            options.caFolder = (Certs() / "authorities").string();
        else if (row.trust == Trust::UnhashedFolder)
            options.caFolder = unhashed.Path().string();
        LocalPlatformServer server(Certs(), row.cert);
        desktop::CurlHttp http(engine_, options);
        platform::HttpAnswer answer = Await(http, Report(server.Url(kReportPath, row.host)));
        if (row.accepted) {
            EXPECT_EQ(answer.error, "");
            EXPECT_EQ(answer.status, 200);
        } else {
            EXPECT_NE(answer.error.find("SSL"), std::string::npos) << answer.error;
            EXPECT_EQ(answer.status, 0);
        }
    }
}

// This process's TCP connections to a loopback port, from its open sockets and the kernel's tables.
int ConnectionsTo(int port) {
    std::set<std::string> sockets;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code failed;
        const std::string target = std::filesystem::read_symlink(entry.path(), failed).string();
        if (target.starts_with("socket:["))
            sockets.insert(target.substr(8, target.size() - 9));
    }
    char remote[16];
    std::snprintf(remote, sizeof remote, ":%04X", port);
    int count = 0;
    for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, peer, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> peer >> state >> queues >> timer >> retransmits >> uid >> timeout >>
                inode;
            if (peer.ends_with(remote) && sockets.contains(inode))
                ++count;
        }
    }
    return count;
}

// The platform keeps a connection open for more; the client lets it go with libcurl's handle once
// nothing is in flight, and the next request is sent on a new one.
TEST_F(CurlHttpTest, ConnectionIsLetGoOnceNothingIsInFlight) {
    LocalPlatformServer server(Certs(), "server", {"--version", "1.10"});
    desktop::CurlHttp http(engine_, {CaFile()});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("request " + std::to_string(round + 1));
        auto exchange = http.Send({"GET", server.Url("/version.txt"), {}, ""});
        auto again = http.Send({"GET", server.Url("/version.txt"), {}, ""});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int open = 0;
        while (!(exchange->IsDone() && again->IsDone()) && std::chrono::steady_clock::now() < deadline) {
            engine_.Frame(1.0 / 60, 1.0 / 60);
            open = std::max(open, ConnectionsTo(server.Port()));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(exchange->IsDone() && again->IsDone());
        EXPECT_EQ(exchange->Answer().body, "1.10");
        EXPECT_EQ(again->Answer().body, "1.10");
        EXPECT_GT(open, 0) << "the connection was never seen";
        engine_.Frame(1.0 / 60, 1.0 / 60);
        EXPECT_EQ(ConnectionsTo(server.Port()), 0);
    }
}

// libcurl is loaded on a thread started by the first request, and its readiness is only taken up in a
// frame: every request asked for before the first frame here waits for it. Each must be answered as
// it would have been, a refused URL included, and the post must reach the platform once.
TEST_F(CurlHttpTest, RequestsAskedBeforeTheLibraryIsReadyAreSentWhenItIs) {
    LocalPlatformServer server(Certs(), "server", {"--version", "1.10", "--answer", "{\"ok\":true}"});
    desktop::CurlHttp http(engine_, {CaFile()});
    auto report = http.Send(Report(server.Url(kReportPath)));
    auto version = http.Send({"GET", server.Url("/version.txt"), {}, ""});
    auto plain = http.Send({"GET", "http://127.0.0.1:" + std::to_string(server.Port()) + "/", {}, ""});
    EXPECT_EQ(http.InFlight(), 2u);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(report->IsDone() && version->IsDone() && plain->IsDone()) &&
           std::chrono::steady_clock::now() < deadline) {
        engine_.Frame(1.0 / 60, 1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(report->IsDone() && version->IsDone() && plain->IsDone());
    EXPECT_EQ(report->Answer().error, "");
    EXPECT_EQ(report->Answer().body, "{\"ok\":true}");
    EXPECT_EQ(version->Answer().error, "");
    EXPECT_EQ(version->Answer().body, "1.10");
    EXPECT_EQ(plain->Answer().error, platform::kNotHttpsError);
    nlohmann::json reports = Reports(http, server);
    ASSERT_EQ(reports.size(), 1u) << reports.dump();
    EXPECT_EQ(reports[0]["body"], kReport);
}

// Without the library every request is answered with an error, asked for before the load failed or
// after, and the log says once which library and why.
TEST_F(CurlHttpTest, MissingLibraryAnswersEveryRequestWithAnErrorAndLogsItOnce) {
    LocalPlatformServer server(Certs(), "server");
    const std::string library = "libtessarin-no-such-curl.so.4";
    desktop::CurlHttp http(engine_, {CaFile(), library});
    std::vector<platform::HttpAnswer> answers;
    answers.push_back(Await(http, Report(server.Url(kReportPath))));
    answers.push_back(Await(http, Report(server.Url(kReportPath))));
    for (const platform::HttpAnswer& answer : answers) {
        EXPECT_EQ(answer.status, 0);
        EXPECT_EQ(answer.body, "");
        EXPECT_EQ(answer.error, "HTTP client: " + library + " is not available");
    }
    std::vector<std::string> said;
    for (const std::string& line : engine_.GetLog().Lines())
        if (line.find(library) != std::string::npos)
            said.push_back(line);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("cannot open shared object file"), std::string::npos) << said[0];
    EXPECT_EQ(http.InFlight(), 0u);
}

// A game closed while the library loads waits for the load and drops what it had asked for; no
// answer comes to a client that is gone.
TEST_F(CurlHttpTest, ClosingWhileTheLibraryLoadsDropsTheRequests) {
    LocalPlatformServer server(Certs(), "server");
    std::shared_ptr<platform::HttpExchange> exchange;
    {
        desktop::CurlHttp http(engine_, {CaFile()});
        exchange = http.Send(Report(server.Url(kReportPath)));
    }
    for (int frame = 0; frame < 10; ++frame)
        engine_.Frame(1.0 / 60, 1.0 / 60);
    EXPECT_FALSE(exchange->IsDone());
}

// An http URL is refused before anything is resolved or connected: a listener on the port sees no one.
TEST_F(CurlHttpTest, HttpUrlIsRefusedWithoutAConnection) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const std::string port = std::to_string(ntohs(address.sin_port));

    desktop::CurlHttp http(engine_, {CaFile()});
    for (const std::string& url : {"http://127.0.0.1:" + port + kReportPath, "HTTP://127.0.0.1:" + port + "/",
                                   "ftp://127.0.0.1:" + port + "/", std::string("https://")}) {
        SCOPED_TRACE(url);
        platform::HttpAnswer answer = Await(http, Report(url));
        EXPECT_EQ(answer.error, platform::kNotHttpsError);
        EXPECT_EQ(answer.status, 0);
    }
    for (int frame = 0; frame < 10; ++frame)
        engine_.Frame(1.0 / 60, 1.0 / 60);
    EXPECT_LT(accept(listener, nullptr, nullptr), 0) << "a connection was made";
    close(listener);
}

// The headless game with live HTTP: its requests reach the platform through the desktop client, with the
// CA file of the launch's settings, and are recorded as the scripted ones are.
TEST_F(CurlHttpTest, HeadlessGameWithLiveHttpSendsAndRecords) {
    LocalPlatformServer server(Certs(), "server");
    app::HeadlessOptions options;
    options.dataDir = TESSARIN_DATA;
    options.liveHttp = true;
    app::HeadlessGame game(options);
    game.SetSetting("http.caFile", CaFile());
    game.Launch(0, false);

    auto exchange = game.GetServices().http->Send(Report(server.Url(kReportPath)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!exchange->IsDone() && std::chrono::steady_clock::now() < deadline) {
        game.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(exchange->IsDone());
    EXPECT_EQ(exchange->Answer().error, "");
    EXPECT_EQ(exchange->Answer().status, 200);
    ASSERT_EQ(game.GetHttp()->Requests().size(), 1u);
    EXPECT_EQ(game.GetHttp()->Requests()[0].body, kReport);
}

} // namespace
