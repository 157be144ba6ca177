#pragma once
// The game-services ids of this game: twelve achievements, one per totem, and the high-score
// leaderboard. They belong to the deployment, so they come from the settings
// (gameServices.<name>) at every launch.
#include <string>

#include "engine/Reflection.h"

namespace config {
class Settings;
}

namespace Tessarin {

class GameServiceIds {
public:
    static inline std::string achievement_bronze_monkey;
    static inline std::string achievement_silver_monkey;
    static inline std::string achievement_golden_monkey;
    static inline std::string achievement_bronze_bull;
    static inline std::string achievement_silver_bull;
    static inline std::string achievement_golden_bull;
    static inline std::string achievement_bronze_tiger;
    static inline std::string achievement_silver_tiger;
    static inline std::string achievement_golden_tiger;
    static inline std::string achievement_bronze_dragon;
    static inline std::string achievement_silver_dragon;
    static inline std::string achievement_golden_dragon;
    static inline std::string leaderboard_highscore;

    // Reads every id from the settings. A settings file that names none of them (a test fixture's)
    // leaves them empty.
    static void Configure(const config::Settings& settings);

    static void ClassFields(engine::FieldVisitor& v);
    static void ResetClassState();
};

} // namespace Tessarin
