#include <cstdint>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "gameplay/DecimalText.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "gameplay/PlayAchievements.h"
#include "gameplay/RunCoins.h"
#include "gameplay/StageTable.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "profile/InventoryController.h"
#include "profile/PrefKeys.h"
#include "profile/Saturating.h"

namespace Tessarin {

namespace {
constexpr float kMinCoinsPerStrike = 0.03f;
constexpr float kMaxCoinsPerStrike = 0.1f;
constexpr double kTutorialSeconds = 2;
constexpr double kBonusEffectsDelay = 0.5;
constexpr int64_t kCountDownLead = 3;  // seconds before the end of a bonus
constexpr double kTimeMeterStep = 0.1; // seconds of real time
constexpr float kAchievementUnlocked = 100;
} // namespace

void GameGUIController::DrainPunchMeter() {
    const float dt = static_cast<float>(GetEngine().GetTime().deltaTime);
    const float rate = StageValue(m_PunchMaterDecreaseSpeed, CurrentBonusIndex, "m_PunchMaterDecreaseSpeed");
    m_MaterImage->SetFill(m_MaterImage->Fill() - dt * rate);
}

void GameGUIController::IncreaseScore() {
    m_MaterImage->SetFill(m_MaterImage->Fill() + m_PunchMaterIncreaseSpeed);

    m_CurrentScore = AddSaturated(m_CurrentScore, 1);
    ShowDecimal(*m_Score, m_CurrentScore);

    InventoryController::m_GameplayCoins +=
        GetEngine().GetRandom().Range(kMinCoinsPerStrike, kMaxCoinsPerStrike);
    ShowDecimal(*m_Coin, RunCoins());

    // An exact equality: a threshold passed during the previous bonus never starts one.
    if (m_CurrentScore == StageValue(BonusActivationScore, CurrentBonusIndex, "BonusActivationScore")) {
        platform::PreferenceStore& prefs = *GetEngine().Services().prefs;
        if (prefs.GetBool(PrefKeys::Tutorial, false)) {
            EnableBonus();
        } else {
            // The very first bonus on this device waits behind the tutorial panel.
            prefs.SetBool(PrefKeys::Tutorial, true);
            TutorialMenu->SetActive(true);
            Invoke(&GameGUIController::EnableBonus, kTutorialSeconds);
        }
    } else if (!m_IsBonusModeActive) {
        BonusMaterGreen->SetFill(BonusMaterGreen->Fill() + GameProps::m_Step);
    }

    bCanHit = false;
    bMoveEnd = true;
}

void GameGUIController::EnableBonus() {
    if (TutorialMenu->ActiveSelf())
        TutorialMenu->SetActive(false);
    m_IsBonusModeActive = true;
    if (GameProps::m_UnlockedTotems < CurrentBonusIndex) {
        GameProps::m_UnlockedTotems = CurrentBonusIndex;
        GetEngine().Services().prefs->SetInt(PrefKeys::UnlockedTotems, GameProps::m_UnlockedTotems);
    }
    ReportBonusAchievement(GameProps::m_UnlockedTotems, kAchievementUnlocked);
    m_VFXController->PlayBonusStartPS();
    m_SFXController->PlayBonusStartSound();
    Invoke(&GameGUIController::StartBonusEffects, kBonusEffectsDelay);
}

void GameGUIController::StartBonusEffects() {
    const int32_t seconds = StageValue(BonusTime, CurrentBonusIndex, "BonusTime");
    BonusMaterGreen->SetFill(0);
    BonusMaterRed->SetFill(1);
    m_SFXController->PlayBonusLoopSound();
    StartRoutine(&GameGUIController::DecreaseBonusMater);
    Invoke(&GameGUIController::DisableBonusMode, seconds);
    // Whole seconds; a lead longer than the bonus shows the countdown in the next frame.
    Invoke(&GameGUIController::StartCountDown, static_cast<double>(int64_t{seconds} - kCountDownLead));
    BonusAnimal->Get<engine::Animator>()->Play("BonusStart_Anim");
}

void GameGUIController::StopBonusLoop() {
    // The sound player outlives the screen, except when the app closes.
    if (m_SFXController && m_SFXController->BonusLoopSource)
        m_SFXController->BonusLoopSource->Stop();
}

void GameGUIController::StartCountDown() {
    m_CountDown->Play("BonusCountDown_Anim");
}

engine::Routine GameGUIController::DecreaseBonusMater() {
    // It runs on until the meter is empty, past the end of the bonus, and reads the stage's length at
    // every step. The step is a float division: in integers -1 / T would be 0 and the meter would
    // never empty.
    while (BonusMaterRed->Fill() > 0) {
        const int32_t seconds = StageValue(BonusTime, CurrentBonusIndex, "BonusTime");
        const float step = -1.0f / static_cast<float>(seconds) * static_cast<float>(kTimeMeterStep);
        BonusMaterRed->SetFill(BonusMaterRed->Fill() + step);
        co_await engine::WaitForSecondsRealtime(kTimeMeterStep);
    }
}

void GameGUIController::DisableBonusMode() {
    if (static_cast<size_t>(CurrentBonusIndex) + 1 < BonusActivationScore.size())
        ++CurrentBonusIndex;
    // The distance to the next threshold, in integers; zero gives an infinite step and a threshold
    // already passed a negative one, so the meter shows full or empty and no bonus comes.
    const int64_t distance =
        int64_t{StageValue(BonusActivationScore, CurrentBonusIndex, "BonusActivationScore")} - m_CurrentScore;
    GameProps::m_Step = 1.0f / static_cast<float>(distance);
    m_IsBonusModeActive = false;
    m_SFXController->PlayBonusEndSound();
    m_VFXController->PlayBonusEndPS();
    BonusAnimal->Get<engine::Animator>()->Play("Bonus_Idle_Anim");
    BonusAnimal->Get<engine::Image>()->picture =
        StageValue(BonusAnimalSprites, CurrentBonusIndex, "BonusAnimalSprites");
    MakeAllWood();
}

} // namespace Tessarin
