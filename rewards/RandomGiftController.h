#pragma once
// The random gift of the main menu: a gift of 5 to 9 coins falls due every m_RewardTimeoutMinutes of
// wall-clock time after the previous one was created, counted from its stored date text, so the time
// keeps counting while the app is closed. The gift button shows a twitching gift while one waits and
// the countdown otherwise; its reward panel pays the coins, or first multiplies them by a video.
#include <cstdint>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Label.h"
#include "engine/ObjectRef.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"
#include "platform/LocalTime.h"

namespace engine {
class Animator;
}

namespace Tessarin {

class RandomGiftController : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "RandomGiftController";
    static constexpr const char* GiftTwitchState = "GiftTwitch";
    static constexpr const char* PanelEntranceState = "VideoPanelEntrance";

    engine::Ref<engine::Label> m_NextRewardTime;
    int32_t m_HackMinute = 0;
    engine::ObjectRef m_Background;
    engine::ObjectRef m_RandomRewardPanel;
    engine::ObjectRef m_CoinPanel;     // child 2 carries the amount text
    engine::ObjectRef m_DoublerButton; // child 0: the offer with a working video button; child 1: without
    engine::ObjectRef m_GiftButton;    // child 0: the gift-ready look; child 1: the waiting look
    std::string m_LastPlayedDate;
    int32_t m_CurrentReward = 0;
    bool m_HasDouble = false;

    // Runs after the menu's start-up has loaded the profile and run the migration: the menu comes
    // first in the layout, so it starts first.
    void Start() override;
    std::string CheckLayout() const override;

    void SetFirstReward();
    void SetRandomReward();
    void CheckForReward();
    void ClearRandomReward();

    // The gift button, the reward panel's controls and their delayed follow-ups.
    void OnGiftButtonPressed();
    void OpenRandomRewardPanel();
    void ClaimRandomReward();
    void InvokedClaimRandomReward();
    void CloseRandomRewardPanel();
    void OpenDoubleReward();
    void InvokedOpenDoubleReward();
    // The advert controller's payout after a video of the zone doubleGift.
    void SetDoubleReward(int32_t _Prize);
    void AddMinute();

    void Fields(engine::FieldVisitor& v);

private:
    // The timer tick. The one run from SetRandomReward makes no further gift: a date text that did not
    // read back would otherwise make gifts without end.
    void RunCheck(bool mayMakeGift);
    platform::LocalTime Now() const;
    std::string NowAsDateText() const;
    void ShowGiftReady();
    void ShowGiftWaiting();
    engine::Animator& PanelAnimator() const;
    engine::Label& TextAt(engine::GameObject& from, std::initializer_list<size_t> path) const;
    void SetAmountTexts(int32_t amount, int32_t multiplier);
};

} // namespace Tessarin
