/*
 * Fills, converts and resets the static state that the screens and services share. Text
 * conversions go through one helper for numbers and a separate path for dates, which depends on a
 * stored culture. The match starters load a screen, and the setters supply the ids that score and
 * achievement reports use. ResetClassState empties the links and the device culture, so Configure
 * has to run after it, not before.
 */
#include "gameplay/GameProps.h"

#include "config/Settings.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/GameObject.h"
#include "frontend/MainMenuGUIController.h"
#include "gameplay/InvariantNumber.h"
#include "online/GameServiceIds.h"
#include "platform/Locale.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "profile/PrefKeys.h"

namespace Tessarin {

namespace {
// The parser returns an optional-like value, and result is assigned only once it holds something,
// so a throw leaves the caller's old value in place. The kind text ends both messages: "abc" read
// as a float gives "'abc' is not a number".
template <class T, class Parse>
void Convert(const std::string* text, T& result, Parse parse, const char* kind) {
    if (!text)
        throw engine::Error(std::string("cannot convert a null text to ") + kind);
    auto value = parse(*text);
    if (!value)
        throw engine::Error("'" + *text + "' is not " + kind);
    result = *value;
}
} // namespace

void GameProps::TryConvert(const std::string* text, float& result) {
    Convert(text, result, ParseInvariantFloat, "a number");
}
void GameProps::TryConvert(const std::string* text, int32_t& result) {
    Convert(text, result, ParseInvariantInt32, "a 32-bit integer");
}
void GameProps::TryConvert(const std::string* text, double& result) {
    Convert(text, result, ParseInvariantDouble, "a number");
}

void GameProps::TryConvert(const std::string* text, platform::LocalTime& result) {
    const platform::Services& services = engine::Engine::Current().Services();
    const platform::PreferenceStore& prefs = *services.prefs;
    // The presence of the key picks the path, not its content: even an empty stored culture takes
    // the lenient branch, which never throws for unreadable text.
    if (prefs.HasKey(PrefKeys::LastSavedCulture)) {
        const std::string culture = prefs.GetString(PrefKeys::LastSavedCulture, "");
        std::optional<platform::LocalTime> parsed;
        // A null text skips the parser and leaves parsed empty, so it ends at MinLocalTime just as
        // an unreadable text does.
        if (text)
            parsed = services.locale->ParseDateTime(culture, *text);
        result = parsed.value_or(platform::MinLocalTime);
        return;
    }
    if (!text) {
        result = platform::MinLocalTime;
        return;
    }
    // m_LocalCulture is empty until Configure has run, so dates without a stored culture depend on
    // that call having been made.
    std::optional<platform::LocalTime> parsed = services.locale->ParseDateTime(m_LocalCulture, *text);
    if (!parsed)
        throw engine::Error("'" + *text + "' is not a date and time of the culture '" + m_LocalCulture + "'");
    result = *parsed;
}

namespace {
constexpr int kMenuScreen = 0;
constexpr int kPlayScreen = 1;

// Without a menu instance the load simply goes ahead with no panel.
void LoadWithLoadingPanel(int screen) {
    if (MainMenuGUIController* menu = MainMenuGUIController::m_Instance.Get())
        menu->m_LoadingPanel->SetActive(true);
    engine::Engine::Current().LoadScreen(screen);
}
} // namespace

void GameProps::PlayMESLMatch() {
    // Set before the load so that the play screen already finds it; EndMESTournament clears it
    // when the run is reported.
    m_IsMESTournament = true;
    LoadWithLoadingPanel(kPlayScreen);
}

void GameProps::PlayRegularMatch() {
    LoadWithLoadingPanel(kMenuScreen);
}

void GameProps::QuitNative() {
    engine::Engine::Current().Quit();
}

// Until this runs the optional is empty, and SubmitScoreToGC logs a line instead of reporting the
// score.
void GameProps::SetLeaderboards() {
    m_Leaderboard_Highscore = GameServiceIds::leaderboard_highscore;
}

// A table that exists is kept as it is; only ResetClassState empties it, after which the next call
// builds it again.
void GameProps::SetAchievements() {
    if (m_OrvAchievement)
        return;
    // In totem order: the index of a record is the bonus stage that unlocks it.
    const AchievementType planks = AchievementType::planks;
    // Twelve records give the valid indices 0 to 11. Inserting one in the middle shifts all later
    // ones: stage 3 now unlocks the bronze bull, and would unlock another record.
    m_OrvAchievement = std::vector<OrvAchievement>{
        {planks, GameServiceIds::achievement_bronze_monkey, 100},
        {planks, GameServiceIds::achievement_silver_monkey, 250},
        {planks, GameServiceIds::achievement_golden_monkey, 400},
        {planks, GameServiceIds::achievement_bronze_bull, 550},
        {planks, GameServiceIds::achievement_silver_bull, 700},
        {planks, GameServiceIds::achievement_golden_bull, 900},
        {planks, GameServiceIds::achievement_bronze_tiger, 1100},
        {planks, GameServiceIds::achievement_silver_tiger, 1300},
        {planks, GameServiceIds::achievement_golden_tiger, 1600},
        {planks, GameServiceIds::achievement_bronze_dragon, 1900},
        {planks, GameServiceIds::achievement_silver_dragon, 2200},
        {planks, GameServiceIds::achievement_golden_dragon, 2500},
    };
}

// A new static field needs an entry here and a line in ResetClassState, or it is missed by the
// visitor or keeps its value through a reset.
void GameProps::ClassFields(engine::FieldVisitor& v) {
    FIELD(m_IsGameOver);
    FIELD(m_HasRevived);
    FIELD(m_WaitingForRevive);
    FIELD(m_HasRevivedFromVideo);
    FIELD(m_ScoreAfterRevive);
    FIELD(m_BonusFillAmount);
    FIELD(m_CurrentBonusIndex);
    FIELD(m_Step);
    FIELD(m_UnlockedTotems);
    FIELD(m_IsMESTournament);
    FIELD(m_AnalyticsAvailable);
    FIELD(m_TimeLeftForRandomGiftPush);
    FIELD(m_AppVersion);
    FIELD(m_PushRewardID);
    FIELD(m_RewardTimeoutMinutes);
    FIELD(m_MusicButton);
    FIELD(m_FreeCoin_Panel);
    FIELD(m_Android_Server_Link);
    FIELD(m_Android_Link);
    FIELD(m_iOS_Server_Link);
    FIELD(m_Amazon_Server_Link);
    FIELD(m_iOS_Link);
    FIELD(m_Amazon_Link);
    FIELD(m_Leaderboard_Highscore);
    FIELD(m_OrvAchievement);
    FIELD(m_GlobalCulture);
    FIELD(m_LocalCulture);
    FIELD(m_DateStyle);
}

// These values repeat the initialisers in the header, so a changed default, such as the 30
// minutes, must be changed in both places.
void GameProps::ResetClassState() {
    m_IsGameOver = false;
    m_HasRevived = false;
    m_WaitingForRevive = false;
    m_HasRevivedFromVideo = false;
    m_ScoreAfterRevive = 0;
    m_BonusFillAmount = 0;
    m_CurrentBonusIndex = 0;
    m_Step = 0;
    // Only the copy in memory goes back to 0; the number EnableBonus stored under
    // PrefKeys::UnlockedTotems stays.
    m_UnlockedTotems = 0;
    m_IsMESTournament = false;
    // An atomic store, since a worker thread may write this flag at the same moment.
    m_AnalyticsAvailable = false;
    m_TimeLeftForRandomGiftPush = 0;
    m_AppVersion = 0;
    m_PushRewardID = 0;
    m_RewardTimeoutMinutes = 30;
    m_MusicButton = "Button_Sound";
    m_FreeCoin_Panel = "Button_FreeCoins";
    m_Android_Server_Link.clear();
    m_Android_Link.clear();
    m_iOS_Server_Link.clear();
    m_Amazon_Server_Link.clear();
    m_iOS_Link.clear();
    m_Amazon_Link.clear();
    // Emptied with reset, not set to an empty string: SubmitScoreToGC tests for presence, and an
    // empty string would pass as an id.
    m_Leaderboard_Highscore.reset();
    m_OrvAchievement.reset();
    m_GlobalCulture.clear();
    m_LocalCulture.clear();
    m_DateStyle = "None";
}

void GameProps::Configure(const config::Settings& settings, const std::string& deviceCulture) {
    m_Android_Server_Link = settings.GetString("m_Android_Server_Link");
    m_Android_Link = settings.GetString("m_Android_Link");
    m_iOS_Server_Link = settings.GetString("m_iOS_Server_Link");
    m_Amazon_Server_Link = settings.GetString("m_Amazon_Server_Link");
    m_iOS_Link = settings.GetString("m_iOS_Link");
    m_Amazon_Link = settings.GetString("m_Amazon_Link");
    m_LocalCulture = deviceCulture;
}

} // namespace Tessarin
