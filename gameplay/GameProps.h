#pragma once
// The process-wide run state: what a revived run carries across the reload of the play screen, flags
// that services raise, the build's fixed configuration and the culture-fixed text conversions.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Reflection.h"
#include "online/OrvAchievement.h"
#include "platform/LocalTime.h"

namespace config {
class Settings;
}

namespace Tessarin {

class GameProps {
public:
    // Run state.
    static inline bool m_IsGameOver = false;
    static inline bool m_HasRevived = false;
    static inline bool m_WaitingForRevive = false;
    static inline bool m_HasRevivedFromVideo = false;
    static inline int32_t m_ScoreAfterRevive = 0;
    static inline float m_BonusFillAmount = 0;
    static inline int32_t m_CurrentBonusIndex = 0;
    static inline float m_Step = 0;
    static inline int32_t m_UnlockedTotems = 0;
    static inline bool m_IsMESTournament = false;

    // Set by services. Analytics readiness is written from a worker thread.
    static inline std::atomic<bool> m_AnalyticsAvailable = false;
    static inline double m_TimeLeftForRandomGiftPush = 0; // seconds
    static inline float m_AppVersion = 0;
    static inline int32_t m_PushRewardID = 0;

    // Configuration of the build; the links come from the deployment settings.
    static inline float m_RewardTimeoutMinutes = 30;
    static inline std::string m_MusicButton = "Button_Sound";
    static inline std::string m_FreeCoin_Panel = "Button_FreeCoins";
    static inline std::string m_Android_Server_Link;
    static inline std::string m_Android_Link;
    static inline std::string m_iOS_Server_Link;
    static inline std::string m_Amazon_Server_Link;
    static inline std::string m_iOS_Link;
    static inline std::string m_Amazon_Link;
    static inline std::optional<std::string> m_Leaderboard_Highscore;
    // The achievement table, one record per totem; built once, by the first SetAchievements.
    static inline std::optional<std::vector<OrvAchievement>> m_OrvAchievement;
    // Number conversions follow the invariant culture (its name is empty); dates fall back to the
    // device culture, captured at launch.
    static inline std::string m_GlobalCulture;
    static inline std::string m_LocalCulture;
    static inline std::string m_DateStyle = "None";

    // Parse number text by the game's own fixed rules ("1.5" is 1.5 on any device, "1,5" is 15).
    // A null or unreadable text raises engine::Error and leaves the result unwritten.
    static void TryConvert(const std::string* text, float& result);
    static void TryConvert(const std::string* text, int32_t& result);
    static void TryConvert(const std::string* text, double& result);
    // Read a gift's date text: with the culture stored under "LastSavedCulture" when there is one (an
    // unreadable text, or an unknown culture, gives the earliest date, so the gift falls due at once),
    // otherwise with the device culture, where an unreadable text raises engine::Error and leaves the
    // result unwritten. A null text gives the earliest date.
    static void TryConvert(const std::string* text, platform::LocalTime& result);

    // This build is for the Android store: its version link and its store page.
    static const std::string& GetVersionLink() { return m_Android_Server_Link; }
    static const std::string& GetStoreLink() { return m_Android_Link; }
    // A tournament run on the play screen; its counterpart without the flag goes to the menu.
    static void PlayMESLMatch();
    static void PlayRegularMatch();

    // Ends the application through the platform.
    static void QuitNative();

    // The game-services ids: the high-score leaderboard, and the achievement table when it is missing.
    static void SetLeaderboards();
    static void SetAchievements();

    static void ClassFields(engine::FieldVisitor& v);
    static void ResetClassState();
    // At launch: the links from the settings and the device culture.
    static void Configure(const config::Settings& settings, const std::string& deviceCulture);
};

} // namespace Tessarin
