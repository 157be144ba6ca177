#pragma once
// What a rewarded video is for: what it pays and on which screen its loading and failure panels are.
// The values are fixed: ranges of them select the zones with panels and the zones that fail visibly.
#include "engine/Reflection.h"

namespace Tessarin {

enum class EAdsZone {
    freeCoin = 0,
    revive = 1,
    doubleGift = 2,
    doubleScoreCoins = 3,
    doubleScoreMES = 4,
    getBack = 5,
    Count = 6,
};

} // namespace Tessarin

template <> struct engine::EnumNames<Tessarin::EAdsZone> {
    static constexpr const char* names[] = {"freeCoin",       "revive",  "doubleGift", "doubleScoreCoins",
                                            "doubleScoreMES", "getBack", "Count"};
};
