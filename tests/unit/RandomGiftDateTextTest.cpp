#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "backends/desktop/IcuLocale.h"
#include "backends/headless/ScriptedWallClock.h"
#include "backends/headless/SilentAudio.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "profile/InventoryController.h"
#include "rewards/RandomGiftController.h"

namespace {

// Writes as ICU does but reads nothing back: a date text the gift just wrote that does not read back.
class WriteOnlyLocale : public desktop::IcuLocale {
public:
    using IcuLocale::IcuLocale;
    std::optional<platform::LocalTime> ParseDateTime(const std::string&, const std::string&) const override {
        return std::nullopt;
    }
};

// The check that follows a new gift makes no further gift, however the date reads: otherwise each
// gift would make the next one within the same call until the stack overflows.
TEST(RandomGiftDateText, AGiftWhoseDateDoesNotReadBackMakesNoFurtherGift) {
    const std::filesystem::path data = TESSARIN_DATA;
    config::Settings settings = config::Settings::LoadDefaults(data / "settings.json");
    platform::PreferenceMap prefs;
    prefs.SetBool("FirstPlay", true);
    prefs.SetInt("CleanPreviousData", 1);
    headless::ScriptedWallClock wall;
    wall.Set(std::chrono::system_clock::from_time_t(1767268800)); // 2026-01-01
    WriteOnlyLocale locale("en-US");
    headless::SilentAudio audio(data / "sfx");
    platform::Services services;
    services.prefs = &prefs;
    services.wallClock = &wall;
    services.locale = &locale;
    app::GameSession session(app::SessionOptions{data, "1.0", 1}, settings, services, &audio);
    engine::Engine& engine = session.GetEngine();
    session.Launch(0);
    engine.Frame(1 / 60.0, 1 / 60.0);

    auto* gift = engine.FindInstance<Tessarin::RandomGiftController>();
    ASSERT_NE(gift, nullptr);
    EXPECT_GE(gift->m_CurrentReward, 5);
    EXPECT_LE(gift->m_CurrentReward, 9);
    EXPECT_EQ(Tessarin::InventoryController::m_GameData->m_UnclaimedGiftCoin, gift->m_CurrentReward);
    const auto& lines = engine.GetLog().Lines();
    const auto isRefusal = [](const std::string& line) {
        return line.rfind("CheckForReward: the new gift's date text", 0) == 0 &&
               line.find("no further gift is made") != std::string::npos;
    };
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), isRefusal), 1);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.rfind("ERROR", 0) == 0; }));
    // The timer goes on ticking.
    EXPECT_TRUE(gift->IsInvoking(&Tessarin::RandomGiftController::CheckForReward));
}

// ICU missing (an install fault): the saved gift's date reads as nothing and a new one cannot be
// written, so the gift stops with the game's error, the log names the library once, and the saved
// profile and culture are left exactly as they were.
TEST(RandomGiftDateText, WithoutIcuTheSavedDateIsKept) {
    const std::filesystem::path data = TESSARIN_DATA;
    config::Settings settings = config::Settings::LoadDefaults(data / "settings.json");
    const std::string saved = "{\"m_CoinCount\":0,\"m_UnclaimedGiftCoin\":6,"
                              "\"m_LastRandomRewardDate\":\"1/1/26 11:50:00\u202fAM\"}";
    platform::PreferenceMap prefs;
    prefs.SetBool("FirstPlay", true);
    prefs.SetBool("FirstRandomGift", true);
    prefs.SetInt("CleanPreviousData", 1);
    prefs.SetString("LastSavedCulture", "en-US");
    prefs.SetString("Save", saved);
    headless::ScriptedWallClock wall;
    wall.Set(std::chrono::system_clock::from_time_t(1767268800)); // 2026-01-01
    std::vector<std::string> localeLines;
    desktop::IcuLocale locale(
        "en-US", [&localeLines](const std::string& line) { localeLines.push_back(line); },
        "libtessarin-no-such-icu.so.72");
    headless::SilentAudio audio(data / "sfx");
    platform::Services services;
    services.prefs = &prefs;
    services.wallClock = &wall;
    services.locale = &locale;
    app::GameSession session(app::SessionOptions{data, "1.0", 1}, settings, services, &audio);
    engine::Engine& engine = session.GetEngine();
    session.Launch(0);
    for (int i = 0; i < 3; ++i)
        engine.Frame(1 / 60.0, 1 / 60.0);

    ASSERT_EQ(localeLines.size(), 1u);
    EXPECT_NE(localeLines[0].find("libtessarin-no-such-icu.so.72 could not be loaded"), std::string::npos);
    const auto& lines = engine.GetLog().Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("ERROR", 0) == 0 && l.find("cannot write a date") != std::string::npos;
    }));
    EXPECT_EQ(prefs.GetString("Save", ""), saved);
    EXPECT_EQ(prefs.GetString("LastSavedCulture", ""), "en-US");
}

} // namespace
