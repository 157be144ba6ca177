#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "backends/desktop/LocalGameServices.h"
#include "engine/Engine.h"
#include "engine/Registry.h"
#include "platform/Services.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using Kind = GameServicesScreen::Kind;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

class LocalGameServicesTest : public testing::Test {
protected:
    LocalGameServicesTest() {
        std::string pattern = (fs::temp_directory_path() / "tessarin-gameservices-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    ~LocalGameServicesTest() override { fs::remove_all(folder); }

    fs::path File() const { return folder / LocalGameServices::FileName; }
    std::vector<fs::path> Damaged() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with("gameservices.json.damaged-"))
                found.push_back(entry.path());
        return found;
    }
    // Runs a frame, which delivers the answers asked for before it.
    void Deliver() { engine.Frame(1 / 60.0, 1 / 60.0); }
    std::optional<bool> answer;
    platform::GameServices::Answer Keep() {
        return [this](bool success) { answer = success; };
    }

    fs::path folder;
    engine::Registry registry;
    platform::Services services;
    engine::Engine engine{registry, services, nullptr};
};

TEST_F(LocalGameServicesTest, ReportsAreKeptOnDiskAndReadBackByTheNextLaunch) {
    {
        LocalGameServices local(engine, folder);
        local.ReportProgress("bronze", 100, Keep());
        EXPECT_FALSE(answer) << "answers come in a later frame";
        Deliver();
        EXPECT_EQ(answer, true);
        local.ReportProgress("silver", 40.5, {});
        local.ReportProgress("silver", 12, {}); // progress only rises
        local.ReportProgress("gold", 250, {});  // held to 100
        local.ReportScore("high", 30, {});
        local.ReportScore("high", 12, {}); // the best stays
        local.ReportScore("low", std::numeric_limits<int64_t>::min(), {});
        Deliver();
    }
    const LocalGameRecord expected{{{"bronze", 100}, {"silver", 40.5}, {"gold", 100}},
                                   {{"high", 30}, {"low", std::numeric_limits<int64_t>::min()}}};
    LocalGameServices next(engine, folder);
    EXPECT_EQ(next.Record(), expected);
    EXPECT_TRUE(Damaged().empty());
    EXPECT_FALSE(fs::exists(folder / "gameservices.json.tmp"));
    EXPECT_TRUE(engine.GetLog().Lines().empty());

    std::string problem;
    EXPECT_EQ(DecodeLocalGameRecord(EncodeLocalGameRecord(expected), problem), expected) << problem;
}

TEST_F(LocalGameServicesTest, DamagedFileIsMovedAsideAndAFreshRecordStarts) {
    const std::string good = EncodeLocalGameRecord({{{"bronze", 100}}, {{"high", 7}}});
    const std::vector<std::string> damaged = {
        "",
        good.substr(0, good.size() / 2),
        "[1,2,3]",
        R"({"format":2,"achievements":[],"scores":[]})",
        R"({"format":1,"achievements":[{"id":"a","percent":101}],"scores":[]})",
        R"({"format":1,"achievements":[{"id":"a","percent":1},{"id":"a","percent":2}],"scores":[]})",
        R"({"format":1,"achievements":[],"scores":[{"board":"b","best":1.5}]})",
        R"({"format":1,"achievements":[],"scores":[{"board":"b","best":9223372036854775808}]})",
        R"({"format":1,"achievements":[],"scores":[],"extra":0})",
    };
    for (const std::string& bytes : damaged) {
        for (const fs::path& old : Damaged())
            fs::remove(old);
        WriteAll(File(), bytes);
        LocalGameServices local(engine, folder);
        EXPECT_EQ(local.Record(), LocalGameRecord()) << bytes;
        const std::vector<fs::path> aside = Damaged();
        ASSERT_EQ(aside.size(), 1u) << bytes;
        EXPECT_EQ(ReadAll(aside.front()), bytes);
        EXPECT_FALSE(fs::exists(File()));
        ASSERT_FALSE(engine.GetLog().Lines().empty());
        EXPECT_NE(engine.GetLog().Lines().back().find("moved it to " + aside.front().string()),
                  std::string::npos)
            << engine.GetLog().Lines().back();

        // The game goes on and the next report writes a good file.
        local.ReportScore("high", 3, Keep());
        Deliver();
        EXPECT_EQ(answer, true);
        EXPECT_EQ(LocalGameServices(engine, folder).Record().scores,
                  (std::vector<LocalGameRecord::Score>{{"high", 3}}));
    }
}

TEST_F(LocalGameServicesTest, FailedWriteAnswersFailureAndIsLogged) {
    WriteAll(folder / "blocker", "a file where the folder should be");
    LocalGameServices local(engine, folder / "blocker" / "data");
    local.ReportScore("high", 5, Keep());
    Deliver();
    EXPECT_EQ(answer, false);
    ASSERT_EQ(engine.GetLog().Lines().size(), 1u);
    EXPECT_EQ(engine.GetLog().Lines()[0].rfind("gameservices: could not create ", 0), 0u);

    local.SignIn(Keep());
    Deliver();
    EXPECT_EQ(answer, true) << "signing in locally needs no file";
}

TEST_F(LocalGameServicesTest, ScreensShowTheRecordUntilClosed) {
    LocalGameServices local(engine, folder);
    EXPECT_EQ(local.Screen().open, Kind::None);
    EXPECT_FALSE(local.CloseScreen());

    local.ShowAchievementsUI();
    GameServicesScreen screen = local.Screen();
    EXPECT_EQ(screen.open, Kind::Achievements);
    EXPECT_EQ(screen.title, "Achievements");
    EXPECT_TRUE(screen.rows.empty());
    EXPECT_EQ(screen.placeholder, "No achievements yet");

    local.ReportProgress("bronze", 100, {});
    local.ReportProgress("silver", 40.9, {});
    screen = local.Screen();
    ASSERT_EQ(screen.rows.size(), 2u);
    EXPECT_EQ(screen.rows[0].name, "bronze");
    EXPECT_EQ(screen.rows[0].value, "Unlocked");
    EXPECT_TRUE(screen.rows[0].complete);
    EXPECT_EQ(screen.rows[1].value, "40%");
    EXPECT_FALSE(screen.rows[1].complete);

    local.ReportScore("high", 1234, {});
    local.ShowLeaderboardsUI();
    screen = local.Screen();
    EXPECT_EQ(screen.title, "Leaderboards");
    ASSERT_EQ(screen.rows.size(), 1u);
    EXPECT_EQ(screen.rows[0].name, "high");
    EXPECT_EQ(screen.rows[0].value, "1234");

    EXPECT_TRUE(local.CloseScreen());
    EXPECT_EQ(local.Screen().open, Kind::None);
    EXPECT_TRUE(local.Screen().rows.empty());
}

} // namespace
} // namespace desktop
