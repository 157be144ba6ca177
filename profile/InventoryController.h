#pragma once
// The process-wide owner of the player profile and of the economy's amounts. Everything is class-wide.
#include <cstdint>
#include <optional>

#include "engine/Reflection.h"
#include "profile/GameData.h"

namespace Tessarin {

class InventoryController {
public:
    static inline std::optional<GameData> m_GameData;
    static inline int32_t m_CoinPrize = 20;
    static inline int32_t m_DefaultReviveCost = 20;
    static inline int32_t m_MinGiftCount = 5;  // inclusive
    static inline int32_t m_MaxGiftCount = 10; // exclusive
    // Run-scoped, never stored.
    static inline float m_ReviveMultiplier = 1.0f;
    static inline float m_GameplayCoins = 0.0f;

    // Price of the next revive: floor(multiplier x base price), held within 32 bits.
    static int32_t m_ReviveCost();

    // Loads the stored profile, or starts a new one.
    static void Load();
    static void LoadDefaultPlayer();
    // Writes the whole profile under "Save" and flushes the store.
    static void Save();

    static void ClassFields(engine::FieldVisitor& v);
    static void ResetClassState();
};

} // namespace Tessarin
