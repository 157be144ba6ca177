#include "profile/InventoryController.h"

#include <cmath>
#include <string>
#include <utility>
#include <variant>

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

// What the key holds when it is not text ("the number 7", "the value true"); empty for text.
std::string NotText(const platform::PreferenceStore& prefs, std::string_view key) {
    const auto& entries = prefs.Entries();
    auto it = entries.find(key);
    if (it == entries.end())
        return {};
    if (const auto* number = std::get_if<int32_t>(&it->second))
        return "the number " + std::to_string(*number);
    if (const auto* flag = std::get_if<bool>(&it->second))
        return std::string("the value ") + (*flag ? "true" : "false");
    return {};
}

std::string FreeUnreadableKey(const platform::PreferenceStore& prefs) {
    std::string key = PrefKeys::SaveUnreadable;
    for (int n = 2; prefs.HasKey(key); ++n)
        key = PrefKeys::SaveUnreadableNumbered(n);
    return key;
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
        if (std::string kind = NotText(prefs, PrefKeys::Save); !kind.empty()) {
            // A store whose file is sound can still hold "Save" as another type; nothing of a profile can
            // be read from it.
            prefs.DeleteKey(PrefKeys::Save);
            engine::Engine::Current().GetLog().Write(
                std::string("The stored profile \"") + PrefKeys::Save + "\" is " + kind +
                ", not a profile text; it is dropped and a new profile starts");
            continue;
        }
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
            // An earlier kept copy is never replaced: the next free numbered key takes this one.
            const std::string keptAs = FreeUnreadableKey(prefs);
            prefs.SetString(keptAs, text);
            prefs.DeleteKey(PrefKeys::Save);
            prefs.Flush();
            engine::Engine::Current().GetLog().Write(std::string("The stored profile cannot be read (") +
                                                     parsed.problem + "); it is kept under \"" + keptAs +
                                                     "\" and a new profile starts");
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
