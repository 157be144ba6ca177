/*
 * Takes a waiting gift from the press on its button to coins in the profile. The press and the
 * panel's two choices each queue a follow-up with Invoke, so the sound or animation starts first.
 * A claim pays m_CurrentReward, while the video route parks the multiplied prize in the advert
 * controller and gets it back through SetDoubleReward, which reopens the panel for the claim. The
 * amount lives in m_CurrentReward and in the profile's m_UnclaimedGiftCoin, and the latter decides
 * which button look returns on closing.
 */
#include <string>

#include "ads/AdsManager.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/GameObject.h"
#include "frontend/MainMenuGUIController.h"
#include "frontend/SFXManager.h"
#include "profile/CoinInfo.h"
#include "profile/InventoryController.h"
#include "profile/Saturating.h"
#include "rewards/RandomGiftController.h"

namespace Tessarin {

namespace {
constexpr double kButtonDelay = 0.5;
// The multiplier of a gift when no advert controller is there to say.
constexpr int32_t kDefaultMultiplier = 4;

int32_t Multiplier() {
    AdsManager* ads = AdsManager::Instance.Get();
    return ads ? ads->m_VideoRewardMultiplier : kDefaultMultiplier;
}

// The cast comes before the multiplication, so the product is formed in 64 bits and cannot
// overflow before AddSaturated brings it back to int32_t. A gift of 9 at multiplier 4 gives 36.
int32_t Multiplied(int32_t amount, int32_t multiplier) {
    return AddSaturated(0, static_cast<int64_t>(amount) * multiplier);
}

GameData& Profile() {
    if (!InventoryController::m_GameData)
        throw engine::Error("no player profile is loaded");
    return *InventoryController::m_GameData;
}
} // namespace

void RandomGiftController::OnGiftButtonPressed() {
    if (SFXManager* sounds = SFXManager::Instance.Get())
        sounds->PlayButtonClickExt();
    if (MainMenuGUIController* menu = MainMenuGUIController::m_Instance.Get())
        menu->PlayMainMenuExit();
    // Neither look shows during the delay or behind the panel; CloseRandomRewardPanel picks one
    // again.
    m_GiftButton->Child(0)->SetActive(false);
    m_GiftButton->Child(1)->SetActive(false);
    Invoke(&RandomGiftController::OpenRandomRewardPanel, kButtonDelay);
}

// Fills both variants of the offer, so the right numbers stand whichever one is shown. For 7 coins
// at multiplier 4 the texts are "7", "28" and "X4".
void RandomGiftController::SetAmountTexts(int32_t amount, int32_t multiplier) {
    const std::string multiplied = std::to_string(Multiplied(amount, multiplier));
    const std::string times = "X" + std::to_string(multiplier);
    TextAt(*m_CoinPanel, {2}).text = std::to_string(amount);
    TextAt(*m_DoublerButton, {0, 0, 0, 1}).text = multiplied;
    TextAt(*m_DoublerButton, {1, 0, 1}).text = multiplied;
    TextAt(*m_DoublerButton, {0, 0, 2, 0}).text = times;
    TextAt(*m_DoublerButton, {1, 2, 0}).text = times;
}

void RandomGiftController::OpenRandomRewardPanel() {
    m_Background->SetActive(true);
    m_GiftButton->Child(0)->SetActive(false);
    m_GiftButton->Child(1)->SetActive(false);
    // m_CurrentReward is already the multiplied amount here, so only the coin text is written.
    // Going through SetAmountTexts would turn a prize of 28 into an offer of 112.
    if (m_HasDouble) {
        TextAt(*m_CoinPanel, {2}).text = std::to_string(m_CurrentReward);
        m_DoublerButton->Child(0)->SetActive(false);
        m_DoublerButton->Child(1)->SetActive(true);
    } else if (m_CurrentReward <= 0) {
        // Nothing to give: the backdrop alone is shown, and a press on it brings the menu back.
        PanelAnimator().Play(PanelEntranceState);
        return;
    } else {
        SetAmountTexts(m_CurrentReward, Multiplier());
        AdsManager* ads = AdsManager::Instance.Get();
        // Exactly one of the two offers is shown, chosen by whether a video is available as the
        // panel opens.
        const bool video = ads && ads->IsRewardedVideoAvailable();
        if (video)
            m_DoublerButton->Child(0)->Child(1)->Get<engine::Button>()->interactable = true;
        m_DoublerButton->Child(0)->SetActive(video);
        m_DoublerButton->Child(1)->SetActive(!video);
    }
    m_RandomRewardPanel->SetActive(true);
    PanelAnimator().Play(PanelEntranceState);
}

void RandomGiftController::ClaimRandomReward() {
    if (MainMenuGUIController* menu = MainMenuGUIController::m_Instance.Get())
        menu->PlayLeftButtonHit();
    Invoke(&RandomGiftController::InvokedClaimRandomReward, kButtonDelay);
}

// Pays and saves first, then clears the gift. Because the clearing sets m_CurrentReward to 0, a
// second queued claim adds nothing unless another gift has been set meanwhile.
void RandomGiftController::InvokedClaimRandomReward() {
    if (SFXManager* sounds = SFXManager::Instance.Get())
        sounds->PlayCoinSound();
    GameData& profile = Profile();
    profile.m_CoinCount = AddSaturated(profile.m_CoinCount, m_CurrentReward);
    InventoryController::Save();
    ShowGiftWaiting();
    MainMenuGUIController* menu = MainMenuGUIController::m_Instance.Get();
    if (menu)
        menu->PlayMainMenuEntrance();
    // Must precede the closing, which reads m_UnclaimedGiftCoin: a value still at 1 or more would
    // bring back the gift-ready look for coins just paid.
    ClearRandomReward();
    CloseRandomRewardPanel();
    if (CoinInfo* coins = GetEngine().FindInstance<CoinInfo>())
        coins->Blink();
}

void RandomGiftController::ClearRandomReward() {
    m_HasDouble = false;
    m_CurrentReward = 0;
    if (AdsManager* ads = AdsManager::Instance.Get())
        ads->m_DoublePrize = 0;
    Profile().m_UnclaimedGiftCoin = 0;
    InventoryController::Save();
}

void RandomGiftController::CloseRandomRewardPanel() {
    m_RandomRewardPanel->SetActive(false);
    m_Background->SetActive(false);
    // Every way out brings the menu back as the claim does, so it never stays away behind the panel.
    MainMenuGUIController* menu = MainMenuGUIController::m_Instance.Get();
    // The state check keeps the entrance from being played on a menu that is not in its exit
    // state.
    if (menu && menu->m_ActivePanel->Get<engine::Animator>()->State() == MainMenuGUIController::ExitState)
        menu->PlayMainMenuEntrance();
    // Closing without a claim keeps the gift: with 7 coins unclaimed the button returns to its
    // ready look.
    if (Profile().m_UnclaimedGiftCoin >= 1)
        ShowGiftReady();
    else
        ShowGiftWaiting();
}

void RandomGiftController::OpenDoubleReward() {
    if (MainMenuGUIController* menu = MainMenuGUIController::m_Instance.Get())
        menu->PlayRightButtonHit();
    Invoke(&RandomGiftController::InvokedOpenDoubleReward, kButtonDelay);
}

void RandomGiftController::InvokedOpenDoubleReward() {
    AdsManager* ads = AdsManager::Instance.Get();
    if (!ads)
        return;
    // Set before the video starts, so the prize is in place whenever the payout comes.
    // m_CurrentReward keeps the plain amount until then, so an unfinished video leaves the gift
    // claimable as it was.
    ads->m_DoublePrize = Multiplied(m_CurrentReward, ads->m_VideoRewardMultiplier);
    ads->ShowRewardVideo(EAdsZone::doubleGift);
}

// The prize replaces the gift instead of being added to it: 7 coins multiplied to 28 pay 28, not
// 35.
void RandomGiftController::SetDoubleReward(int32_t _Prize) {
    m_CurrentReward = _Prize;
    // Saved at once: a crash or a quit before the claim must not lose what the player watched for.
    Profile().m_UnclaimedGiftCoin = _Prize;
    InventoryController::Save();
    // Has to be set before the panel reopens below, or the multiplied prize would be offered for
    // multiplying again.
    m_HasDouble = true;
    TextAt(*m_CoinPanel, {2}).text = std::to_string(_Prize);
    m_DoublerButton->Child(0)->SetActive(false);
    m_DoublerButton->Child(1)->SetActive(true);
    OpenRandomRewardPanel();
}

} // namespace Tessarin
