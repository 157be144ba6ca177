#pragma once
// The player's profile: the only game data that outlives the process, stored as one JSON text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Reflection.h"

namespace Tessarin {

struct GameData {
    int32_t m_CoinCount = 0;
    int32_t m_Highscore = 0;
    bool m_NoAds = false;
    int32_t m_UnclaimedGiftCoin = 0;
    // Date text of the latest random gift; empty when there was none yet. A stored null stays null.
    std::optional<std::string> m_LastRandomRewardDate = std::string();
    std::optional<std::vector<int32_t>> m_AchievmentStats;

    // The achievement counters, never null nor empty: such a list becomes {0} first.
    std::vector<int32_t>& GetPlayerStats();

    void Fields(engine::FieldVisitor& v);

    // One JSON object without white space, the six members in field order.
    std::string ToJson() const;

    bool operator==(const GameData&) const = default;
};

// What a stored profile text turned out to be.
struct ParsedProfile {
    enum class Outcome {
        Profile,   // `data` holds it
        NoProfile, // empty text or the literal null: nothing worth keeping
        Unreadable // not JSON, or a member that cannot be taken as its field (`problem` says which)
    };
    Outcome outcome = Outcome::NoProfile;
    GameData data;
    std::string problem; // for the log; never quotes the text itself
};

// Members are matched by name in any order, others are ignored, missing ones keep the new-profile
// value. A counter may be an integer, a number with a fraction (nearest, ties to even) or a string
// holding a decimal integer, and must fit in 32 bits.
ParsedProfile ParseProfile(std::string_view text);

} // namespace Tessarin
