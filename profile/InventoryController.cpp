#include "profile/InventoryController.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/Engine.h"
#include "engine/Error.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "profile/PrefKeys.h"
#include "profile/Saturating.h"

namespace Tessarin {

namespace {
platform::PreferenceStore& Prefs() {
    return *engine::Engine::Current().Services().prefs;
}
} // namespace

int32_t InventoryController::m_ReviveCost() {
    // The product and its floor stay in 32-bit float arithmetic.
    float price = std::floor(m_ReviveMultiplier * static_cast<float>(m_DefaultReviveCost));
    return ToInt32Saturated(price);
}

void InventoryController::Load() {
    platform::PreferenceStore& prefs = Prefs();
    while (prefs.HasKey(PrefKeys::Save)) {
        std::string text = prefs.GetString(PrefKeys::Save, "");
        ParsedProfile parsed = ParseProfile(text);
        switch (parsed.outcome) {
        case ParsedProfile::Outcome::Profile:
            m_GameData = std::move(parsed.data);
            return;
        case ParsedProfile::Outcome::NoProfile:
            prefs.DeleteKey(PrefKeys::Save);
            break;
        case ParsedProfile::Outcome::Unreadable:
            // The player's coins may still be in there: keep the text for recovery rather than let the
            // next save overwrite it, and make the move durable at once.
            prefs.SetString(PrefKeys::SaveUnreadable, text);
            prefs.DeleteKey(PrefKeys::Save);
            prefs.Flush();
            engine::Engine::Current().GetLog().Write(
                std::string("The stored profile cannot be read (") + parsed.problem +
                "); it is kept under \"" + PrefKeys::SaveUnreadable + "\" and a new profile starts");
            break;
        }
    }
    LoadDefaultPlayer();
}

void InventoryController::LoadDefaultPlayer() {
    m_GameData = GameData();
}

void InventoryController::Save() {
    if (!m_GameData)
        throw engine::Error("no profile is loaded");
    platform::PreferenceStore& prefs = Prefs();
    prefs.SetString(PrefKeys::Save, m_GameData->ToJson());
    prefs.Flush();
}

void InventoryController::ClassFields(engine::FieldVisitor& v) {
    FIELD(m_GameData);
    FIELD(m_CoinPrize);
    FIELD(m_DefaultReviveCost);
    FIELD(m_MinGiftCount);
    FIELD(m_MaxGiftCount);
    FIELD(m_ReviveMultiplier);
    FIELD(m_GameplayCoins);
    FIELD(m_ReviveCost);
}

void InventoryController::ResetClassState() {
    m_GameData.reset();
    m_CoinPrize = 20;
    m_DefaultReviveCost = 20;
    m_MinGiftCount = 5;
    m_MaxGiftCount = 10;
    m_ReviveMultiplier = 1.0f;
    m_GameplayCoins = 0.0f;
}

} // namespace Tessarin
