// The tournament client: what each shape of link value leads to, the seeded deal, an answer that comes
// after its record was replaced, and whole tournament runs of the game binary against the local
// tournament platform.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/HeadlessGame.h"
#include "app/ScenarioRunner.h"
#include "gameplay/GameGUIController.h"
#include "online/MES_DeepLinkManager.h"
#include "platform/Http.h"
#include "tests/support/LocalPlatformServer.h"
#include "tests/support/TempFolder.h"

namespace {

// One script run and the game it leaves behind, which At reads afterwards. The streams stand
// before the runner because its initializer takes their addresses.
struct ScriptRun {
    std::ostringstream out, err;
    app::ScenarioRunner runner{app::RunnerOptions{TESSARIN_DATA, false, &out, &err}};
    int Script(const std::string& text) {
        std::istringstream in(text);
        return runner.Run(in);
    }
    nlohmann::json At(const std::string& path) { return runner.ValueAt(path); }
};

// The game's version and the one the web resource answers are both 1.5, so the version check finds
// the game up to date. It ends with start, so whatever is appended acts on a running game.
const char* const kUpToDate = "version 1.5\nprefs Tutorial bool true\n"
                              "http GET https://play.tessarin.example/version.txt 200 \"1.5\"\nstart\n";

// The link comes right after start. At 0.9 seconds the number of requests tells whether it asked
// for a version check of its own, as the start-up check has not run by then; the second after that
// gives a match time to start.
TEST(TournamentLinks, EachShapeOfValueLeadsWhereItShould) {
    struct Row {
        const char* value;
        nlohmann::json tournamentId; // null: no record
        nlohmann::json participationId;
        bool checked; // a version check ran for the link itself, before the start-up one
        bool matchStarts;
    };
    // The value splits at underscores and a third part is ignored, so "1042_p77_x" acts like
    // "1042_p77". "_" still makes a record, with two empty ids, while "1042p77" makes none. The
    // last three rows keep a record and run the check, yet no match starts: a tournament id that
    // is not a number, one beyond 32 bits, and a participation id of just a dot.
    const Row rows[] = {
        {"1042_p77", "1042", "p77", true, true},
        {"1042_p77_x", "1042", "p77", true, true},
        {"1042_", "1042", "", true, false},
        {"_", "", "", true, false},
        {"1042p77", nullptr, nullptr, false, false},
        {"abc_p77", "abc", "p77", true, false},
        {"99999999999_p77", "99999999999", "p77", true, false},
        {"1042_.", "1042", ".", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        ScriptRun run;
        const std::string script = std::string(kUpToDate) + "deeplink found direct \"" + row.value +
                                   "\"\nrun 0.9\ndump services.http.length\nrun 1\n";
        ASSERT_EQ(run.Script(script), 0) << run.err.str();
        EXPECT_EQ(run.out.str(), row.checked ? "1\n" : "0\n");
        EXPECT_EQ(run.At("MES_DeepLinkManager.m_ValidationData.tournamentId"), row.tournamentId);
        EXPECT_EQ(run.At("MES_DeepLinkManager.m_ValidationData.participationId"), row.participationId);
        EXPECT_EQ(run.At("scene"), row.matchStarts ? 1 : 0);
        EXPECT_EQ(run.At("GameProps.m_IsMESTournament"), row.matchStarts);
        // The link's text is kept as it was delivered, even where no record came of it.
        EXPECT_EQ(run.At("services.attribution.1.text"), row.value);
    }
}

// Two links of one tournament deal the same column, whatever was drawn before each; another
// tournament deals another.
TEST(TournamentLinks, TheTournamentIdSeedsTheDeal) {
    // A regular run first, with `strikes` wood strikes drawing from the generator, then the link.
    auto dealOf = [&](const std::string& value, int strikes) {
        // The regular match has to be under way before anything can be struck, so the script waits
        // for the loading panel to go and for scene 1.
        std::string script = std::string(kUpToDate) +
                             "until MainMenuGUIController.m_LoadingPanel.active == false 2\n"
                             "call MainMenuGUIController.Play\nuntil scene == 1 2\nframes 1\n";
        // Both halves are set to wood so that the strike cannot end the match, and the wait for
        // bCanHit lets the next one count.
        for (int i = 0; i < strikes; ++i)
            script += "plank 0 wood wood\nstrike left\nuntil GameGUIController.bCanHit == true 1\n";
        // Scene 1 is already active, so waiting for it alone would succeed at once and read the
        // old column. Waiting for scene 0 first proves that the match was left.
        script += "deeplink found direct " + value + "\nuntil scene == 0 1\nuntil scene == 1 2\n";
        ScriptRun one;
        EXPECT_EQ(one.Script(script), 0) << one.err.str();
        // The column in order, each plank as a pair: is its left half wood, is its right half
        // wood.
        nlohmann::json halves = nlohmann::json::array();
        for (const nlohmann::json& plank : one.At("GameGUIController.Planks"))
            halves.push_back({plank["RandomPlank"]["isLeftWood"], plank["RandomPlank"]["isRightWood"]});
        return halves;
    };
    // The second deal differs in participation id and in strikes but not in tournament id, so it
    // must be equal. The third differs from the first in the tournament id alone. An empty column
    // is ruled out because two of them would compare equal.
    const nlohmann::json first = dealOf("1042_p77", 1);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(dealOf("1042_p78", 3), first);
    EXPECT_NE(dealOf("7_p77", 1), first);
}

// An HTTP client whose answers the test gives, one request at a time.
class HeldHttp : public platform::Http {
public:
    // Gives back an exchange that nobody has completed yet and keeps a share of it, so the test
    // can answer later. The two lists grow together: requests[i] is answered through exchanges[i].
    std::shared_ptr<platform::HttpExchange> Send(platform::HttpRequest request) override {
        requests.push_back(std::move(request));
        exchanges.push_back(std::make_shared<platform::HttpExchange>());
        return exchanges.back();
    }
    std::vector<platform::HttpRequest> requests;
    std::vector<std::shared_ptr<platform::HttpExchange>> exchanges;
};

// The report's answer speaks for the record it sent: a link that came meanwhile keeps its own record,
// and the opened return link is the reported run's.
TEST(TournamentReport, AnAnswerAfterANewLinkOpensTheReportedRunsLink) {
    // The options carry a bare pointer to this client, so it is declared before the game and
    // outlives it.
    HeldHttp http;
    app::HeadlessOptions options;
    options.dataDir = TESSARIN_DATA;
    options.version = "1.5";
    options.services.http = &http;
    app::HeadlessGame game(options);
    game.GetPrefs().SetBool("Tutorial", true);
    game.Launch(0, false);
    // One frame lets the game send the link's version check, which is then the newest exchange.
    // Answering 1.5, the game's own version, lets the link go ahead.
    auto link = [&](const std::string& value) {
        game.GetAttribution()->Deliver({platform::DeepLinkStatus::Found, false, value});
        game.Frames(1);
        http.exchanges.back()->Complete({200, "1.5", ""});
    };
    link("1042_p77");
    game.RunFor(1);
    ASSERT_EQ(game.GetEngine().ActiveScreen(), 1);
    // Fetched only once the play screen is known to be active, since the controller belongs to it.
    Tessarin::GameGUIController& play = *Tessarin::GameGUIController::m_Instance;
    play.m_CurrentScore = 57;
    play.GameOverMES();
    play.SubmitScoreMES();
    ASSERT_EQ(http.requests.back().method, "POST");
    // Held on to here because the next link sends a request of its own, after which back() is no
    // longer the report.
    auto report = http.exchanges.back();
    game.RunFor(0.6);
    // Replaces the current record while the report for 1042 is still unanswered.
    link("2000_p88");
    report->Complete({200, "", ""});
    // A frame in which the game can take up the answer.
    game.Frames(1);

    const auto& opened = game.GetLinks()->Opened();
    // Exactly one link, with the ids and score of the run that was reported, not those of
    // 2000_p88.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].starts_with("mesplatform://tournament?1042_p77_")) << opened[0];
    EXPECT_TRUE(opened[0].ends_with("_57")) << opened[0];
    MES::MES_DeepLinkManager& manager = *MES::MES_DeepLinkManager::instance;
    ASSERT_TRUE(manager.m_ValidationData);
    EXPECT_EQ(manager.m_ValidationData->participationId, "p88");
    // The newer record is still there and untouched: 57 belonged to the run before it.
    EXPECT_EQ(manager.m_ValidationData->score, 0);
}

// Whole tournament runs of the game binary, with --live-http, against the local platform.
class TournamentPlatformRun : public ::testing::Test {
protected:
    // The certificates are made once and shared by the tests of this suite.
    static void SetUpTestSuite() {
        certs_ = std::make_unique<test_support::TempFolder>("tessarin-tournament");
        test_support::MakeTestCertificates(certs_->Path());
    }
    static void TearDownTestSuite() { certs_.reset(); }

    // The output holds stdout and stderr together, as the command joins them.
    struct Outcome {
        int exitCode;
        std::string output;
    };
    // Plays one tournament run with score 57 against `serverUrl` and dumps what came of the report.
    Outcome Play(const std::string& versionUrl, const std::string& serverUrl) {
        // Each call writes over the same file, so two runs must not overlap. The script's version
        // is 0.1, which the version server has to answer too. The wait ends when RunValidator is
        // no longer pending, whether the report was accepted or not, and the dumps then show the
        // opened links followed directly by the record's score.
        const std::filesystem::path script = certs_->Path() / "run.scn";
        std::ofstream(script) << "version 0.1\nprefs Tutorial bool true\n"
                              << "setting http.caFile " << (certs_->Path() / "ca.pem").string() << "\n"
                              << "setting m_Android_Server_Link " << versionUrl << "\n"
                              << "setting m_ServerURL " << serverUrl << "\n"
                              << "start\ndeeplink found direct 1042_p77\nuntil scene == 1 10\n"
                              << "set GameGUIController.m_CurrentScore 57\nplank 0 metal metal\nstrike left\n"
                              << "frames 1\ncall GameGUIController.SubmitScoreMES\n"
                              << "until pending !contains \"MES_DeepLinkManager.RunValidator\" 10\n"
                              << "dump services.links\ndump MES_DeepLinkManager.m_ValidationData.score\n"
                              << "dump log\n";
        const std::string command = std::string("'") + TESSARIN_BINARY + "' --data '" + TESSARIN_DATA +
                                    "' --live-http --script '" + script.string() + "' 2>&1";
        Outcome outcome{-1, ""};
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[4096];
        // Reads until the child closes its end, so that it never blocks on a full pipe; only then
        // does pclose collect its status.
        while (size_t n = fread(buffer, 1, sizeof(buffer), pipe))
            outcome.output.append(buffer, n);
        outcome.exitCode = WEXITSTATUS(pclose(pipe));
        return outcome;
    }

    static inline std::unique_ptr<test_support::TempFolder> certs_;
};

TEST_F(TournamentPlatformRun, AnAcceptedReportOpensTheReturnLink) {
    test_support::LocalPlatformServer server(certs_->Path(), "server", {"--version", "0.1"});
    const Outcome run = Play(server.Url("/version.txt"), server.Url("/api/v1/Participations/"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The list with the one link is followed by null: an accepted report leaves no record behind.
    EXPECT_NE(run.output.find("[\"mesplatform://tournament?1042_p77_00000000-0000-4000-8000-00000000c0de_"
                              "00000000-0000-4000-8000-00000000ca3e_57\"]\nnull\n"),
              std::string::npos)
        << run.output;
}

TEST_F(TournamentPlatformRun, ARefusedReportIsLoggedAndKeepsItsRecord) {
    test_support::LocalPlatformServer server(
        certs_->Path(), "server", {"--version", "0.1", "--status", "500", "--answer", "{\"e\":\"down\"}"});
    const Outcome run = Play(server.Url("/version.txt"), server.Url("/api/v1/Participations/"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // No link was opened, and the record still holds its score of 57.
    EXPECT_NE(run.output.find("[]\n57\n"), std::string::npos) << run.output;
    // The log is dumped as JSON, so the quotes in the server's answer appear escaped.
    EXPECT_NE(run.output.find("{\\\"e\\\":\\\"down\\\"}"), std::string::npos) << run.output;
}

// The version resource answers, but the report finds no server, or a certificate the client must
// refuse: no link opens and the record stays.
TEST_F(TournamentPlatformRun, NoConnectionOrARefusedCertificateOpensNothing) {
    // Stays up for all the runs below, so the link passes its version check each time and what
    // fails is the report.
    test_support::LocalPlatformServer version(certs_->Path(), "server", {"--version", "0.1"});
    {
        std::string closedUrl;
        {
            // Started only to get an address. It is gone at the closing brace, so nothing listens
            // there when the report is sent.
            test_support::LocalPlatformServer gone(certs_->Path(), "server");
            closedUrl = gone.Url("/api/v1/Participations/");
        }
        SCOPED_TRACE("no connection");
        const Outcome run = Play(version.Url("/version.txt"), closedUrl);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("[]\n57\n"), std::string::npos) << run.output;
    }
    for (const char* cert : {"unknown", "wrong-host", "expired"}) {
        SCOPED_TRACE(cert);
        // Only the report goes to this server, so its certificate is the one thing that changes
        // from round to round.
        test_support::LocalPlatformServer server(certs_->Path(), cert);
        const Outcome run = Play(version.Url("/version.txt"), server.Url("/api/v1/Participations/"));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("[]\n57\n"), std::string::npos) << run.output;
    }
}

} // namespace
