/*
 * Hands out a random coin gift each time a wall-clock timeout has passed, and shows the countdown
 * in between. Start restores the date and amount from the profile, then makes the first gift or
 * enters the check, which repeats itself once a second. RunCheck compares the last gift's date
 * with now and either calls SetRandomReward, which saves the gift and checks again, or refreshes
 * the countdown and the button's look. Gift dates travel as text in the device culture, so the
 * culture is stored along with them.
 */
#include "rewards/RandomGiftController.h"

#include <chrono>
#include <cstdio>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/GameObject.h"
#include "gameplay/GameProps.h"
#include "platform/Analytics.h"
#include "platform/Locale.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "platform/WallClock.h"
#include "profile/InventoryController.h"
#include "profile/PrefKeys.h"

namespace Tessarin {

namespace {
// The reference points into the class-wide profile, so changes made through it reach the next
// Save.
GameData& Profile() {
    if (!InventoryController::m_GameData)
        throw engine::Error("no player profile is loaded");
    return *InventoryController::m_GameData;
}

// Follows child indices downwards and throws at the first gap, naming the way so far: path {0, 2}
// from "Gift" without that grandchild reports 'Gift/0/2'.
engine::GameObject& ChildAt(engine::GameObject& from, std::initializer_list<size_t> path) {
    engine::GameObject* at = &from;
    std::string where = from.Name();
    for (size_t index : path) {
        at = at->Child(index);
        where += "/" + std::to_string(index);
        if (!at)
            throw engine::Error("'" + where + "' does not exist");
    }
    return *at;
}
} // namespace

platform::LocalTime RandomGiftController::Now() const {
    return platform::ToLocalTime(GetEngine().Services().wallClock->Now());
}

std::string RandomGiftController::NowAsDateText() const {
    std::optional<std::string> text =
        GetEngine().Services().locale->FormatDateTime(GameProps::m_LocalCulture, Now());
    if (!text)
        throw engine::Error("the device culture '" + GameProps::m_LocalCulture + "' cannot write a date");
    return *text;
}

void RandomGiftController::Start() {
    platform::PreferenceStore& prefs = *GetEngine().Services().prefs;
    // The very first menu visit only marks the game as played; the first gift comes with the next one.
    if (!prefs.HasKey(PrefKeys::FirstPlay)) {
        prefs.SetBool(PrefKeys::FirstPlay, true);
        // Leaves before the repeating check is started, so no countdown runs during this visit.
        return;
    }
    const GameData& profile = Profile();
    // A null date and an empty one both mean that there was no gift yet.
    const std::string stored = profile.m_LastRandomRewardDate.value_or(std::string());
    // No gift yet: the countdown runs from now, in memory only, until a gift is made.
    m_LastPlayedDate = stored.empty() ? NowAsDateText() : stored;
    m_CurrentReward = profile.m_UnclaimedGiftCoin;
    // A missing key gives the first gift at once, without waiting for the timeout. A key stored as
    // false starts neither a gift nor the timer.
    if (!prefs.HasKey(PrefKeys::FirstRandomGift))
        SetFirstReward();
    else if (prefs.GetBool(PrefKeys::FirstRandomGift, true))
        CheckForReward();
}

void RandomGiftController::SetFirstReward() {
    platform::PreferenceStore& prefs = *GetEngine().Services().prefs;
    // The key has to be set before SetRandomReward, because RunCheck returns early without it. The
    // date must also be ready by then, since it is copied into the profile.
    prefs.SetBool(PrefKeys::FirstRandomGift, true);
    m_LastPlayedDate = NowAsDateText();
    prefs.SetString(PrefKeys::LastSavedCulture, GameProps::m_LocalCulture);
    SetRandomReward();
}

void RandomGiftController::SetRandomReward() {
    engine::Engine& engine = GetEngine();
    // The lower bound can come up, the upper one cannot: with the default 5 and 10 the gift is 5
    // to 9 coins.
    const int32_t amount =
        engine.GetRandom().Range(InventoryController::m_MinGiftCount, InventoryController::m_MaxGiftCount);
    GameData& profile = Profile();
    // A gift still waiting is replaced, not added to.
    m_CurrentReward = amount;
    profile.m_UnclaimedGiftCoin = amount;
    profile.m_LastRandomRewardDate = m_LastPlayedDate;
    // Written before Save, whose flush covers the whole store, so the date text and its culture go
    // out together.
    engine.Services().prefs->SetString(PrefKeys::LastSavedCulture, GameProps::m_LocalCulture);
    InventoryController::Save();
    ShowGiftReady();
    if (GameProps::m_AnalyticsAvailable)
        engine.Services().analytics->LogEvent("Random Reward", {{"Coins", std::to_string(amount)}});
    // Restarts the countdown from the new date and starts the timer if needed. Passing false stops
    // this call from making another gift and so from recursing.
    RunCheck(false);
}

void RandomGiftController::CheckForReward() {
    RunCheck(true);
}

// The flag is true for the timer and Start, and false for the check that follows a new gift. A
// check that gets past the first test and makes no gift leaves the repeating timer running.
void RandomGiftController::RunCheck(bool mayMakeGift) {
    engine::Engine& engine = GetEngine();
    // The timer stands still while a multiplied gift waits for its claim.
    if (m_HasDouble || !engine.Services().prefs->HasKey(PrefKeys::FirstRandomGift))
        return;
    platform::LocalTime last;
    GameProps::TryConvert(&m_LastPlayedDate, last);
    const platform::LocalTime now = Now();
    // Minutes with a fraction, so 90 seconds count as 1.5 and compare directly with the timeout.
    const std::chrono::duration<double, std::ratio<60>> elapsed = now - last;
    if (elapsed.count() >= GameProps::m_RewardTimeoutMinutes) {
        if (mayMakeGift) {
            m_NextRewardTime->text.clear();
            // The new gift's date has to replace the old one before SetRandomReward stores it and
            // checks against it.
            m_LastPlayedDate = NowAsDateText();
            SetRandomReward();
            // SetRandomReward has already run its own check, which wrote the new countdown and saw
            // to the timer.
            return;
        }
        engine.GetLog().Write("CheckForReward: the new gift's date text '" + m_LastPlayedDate +
                              "' does not read back as a recent time; no further gift is made");
    } else {
        // The timeout may hold a fraction of a minute, so it is rounded to whole microseconds to
        // be added to a time: 0.5 minutes become 30,000,000.
        const auto timeout = std::chrono::round<std::chrono::microseconds>(
            std::chrono::duration<double, std::ratio<60>>(GameProps::m_RewardTimeoutMinutes));
        const std::chrono::microseconds left = last + timeout - now;
        GameProps::m_TimeLeftForRandomGiftPush = std::chrono::duration<double>(left).count();
        // Hours, minutes and whole seconds; the days of a clock set far back are not shown.
        const auto hours = std::chrono::duration_cast<std::chrono::hours>(left).count() % 24;
        // Each part is cut down, then reduced by the next larger unit: 5025 seconds left are 1
        // hour, 83 % 60 = 23 minutes and 5025 % 60 = 45 seconds, shown as 01:23:45.
        const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(left).count() % 60;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left).count() % 60;
        char label[48];
        std::snprintf(label, sizeof(label), "%02lld:%02lld:%02lld", static_cast<long long>(hours),
                      static_cast<long long>(minutes), static_cast<long long>(seconds));
        m_NextRewardTime->text = label;
        // The button keeps its look while the reward panel is open. Otherwise it changes only when
        // it disagrees with the profile, so the twitch is not started anew every second.
        if (!m_RandomRewardPanel->ActiveSelf()) {
            const bool waiting = Profile().m_UnclaimedGiftCoin >= 1;
            if (waiting && !m_GiftButton->Child(0)->ActiveSelf())
                ShowGiftReady();
            else if (!waiting && !m_GiftButton->Child(1)->ActiveSelf())
                ShowGiftWaiting();
        }
    }
    // Checks arrive from several places; without this test each would add another repeating call.
    if (!IsInvoking(&RandomGiftController::CheckForReward))
        InvokeRepeating(&RandomGiftController::CheckForReward, 1.0, 1.0);
}

// The button's first child is the ready look and its second the waiting look; just one of them is
// on after either Show method.
void RandomGiftController::ShowGiftReady() {
    engine::GameObject& ready = *m_GiftButton->Child(0);
    ready.SetActive(true);
    ready.Child(0)->Get<engine::Animator>()->Play(GiftTwitchState);
    m_GiftButton->Child(1)->SetActive(false);
}

void RandomGiftController::ShowGiftWaiting() {
    m_GiftButton->Child(0)->SetActive(false);
    m_GiftButton->Child(1)->SetActive(true);
}

void RandomGiftController::AddMinute() {
    // Stops at the largest value, since one more would overflow a signed integer, which is
    // undefined.
    m_HackMinute = m_HackMinute < INT32_MAX ? m_HackMinute + 1 : m_HackMinute;
    GetEngine().Services().prefs->SetInt(PrefKeys::HackMinute, m_HackMinute);
}

// Dereferences without a test and so relies on the animator that CheckLayout asks for.
engine::Animator& RandomGiftController::PanelAnimator() const {
    return *m_RandomRewardPanel->Get<engine::Animator>();
}

engine::Label& RandomGiftController::TextAt(engine::GameObject& from,
                                            std::initializer_list<size_t> path) const {
    auto* label = ChildAt(from, path).Get<engine::Label>();
    if (!label)
        throw engine::Error("'" + from.Name() + "' has no text where the gift's amount goes");
    return *label;
}

// Returns the first problem found, or empty text when the layout fits. It covers children and
// components that methods such as ShowGiftReady use without testing them.
std::string RandomGiftController::CheckLayout() const {
    auto* panel = m_RandomRewardPanel->Get<engine::Animator>();
    if (!panel || !panel->states.contains(PanelEntranceState))
        return std::string("field 'm_RandomRewardPanel': the panel needs an animator with the state \"") +
               PanelEntranceState + "\"";
    // Each level is tested before the next is asked for, so a missing child ends as a message and
    // not as a null access.
    engine::GameObject* ready = m_GiftButton->Child(0);
    engine::Animator* twitch = ready && ready->Child(0) ? ready->Child(0)->Get<engine::Animator>() : nullptr;
    if (!twitch || !twitch->states.contains(GiftTwitchState) || !m_GiftButton->Child(1))
        return std::string(
                   "field 'm_GiftButton': it needs a ready look whose first child has an animator with "
                   "the state \"") +
               GiftTwitchState + "\", and a waiting look";
    engine::GameObject* amount = m_CoinPanel->Child(2);
    if (!amount || !amount->Get<engine::Label>())
        return "field 'm_CoinPanel': its third child needs a text";
    // TextAt throws for a missing child or text; the catch turns that into a returned message like
    // the other checks.
    try {
        for (auto path : {std::initializer_list<size_t>{0, 0, 0, 1}, {0, 0, 2, 0}, {1, 0, 1}, {1, 2, 0}})
            TextAt(*m_DoublerButton, path);
    } catch (const engine::Error& e) {
        return std::string("field 'm_DoublerButton': ") + e.what();
    }
    // This is the path 0/1 below the doubler button, spelled out because a button is wanted there,
    // not a text.
    engine::GameObject* watch = m_DoublerButton->Child(0) ? m_DoublerButton->Child(0)->Child(1) : nullptr;
    if (!watch || !watch->Get<engine::Button>())
        return "field 'm_DoublerButton': the offer's second child needs a button";
    return {};
}

void RandomGiftController::Fields(engine::FieldVisitor& v) {
    FIELD(m_NextRewardTime, engine::FromLayout);
    FIELD(m_HackMinute);
    FIELD(m_Background, engine::FromLayout);
    FIELD(m_RandomRewardPanel, engine::FromLayout);
    FIELD(m_CoinPanel, engine::FromLayout);
    FIELD(m_DoublerButton, engine::FromLayout);
    FIELD(m_GiftButton, engine::FromLayout);
    FIELD(m_LastPlayedDate);
    FIELD(m_CurrentReward);
    FIELD(m_HasDouble);
}

} // namespace Tessarin
