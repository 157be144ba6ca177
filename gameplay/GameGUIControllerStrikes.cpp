/*
 * Turns a tap on one half of the play screen into a strike and its outcome. Hit refuses or accepts
 * the strike and swings a hand, then CheckPlank reads that half of m_CurrentPlank. Wood, or
 * anything while a bonus runs, scores through IncreaseScore, which clears bCanHit; metal otherwise
 * goes to EndRun. The two button methods borrow the wood effects for menu presses and leave plank
 * and score alone.
 */
#include "engine/GameObject.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"

namespace Tessarin {

namespace {
constexpr const char* kHitState = "Hit";
} // namespace

void GameGUIController::Hit(int32_t indx) {
    // A refused strike has no effect at all: no animation, no sound, no score.
    if (!bCanHit || GameProps::m_IsGameOver || GameProps::m_WaitingForRevive || TutorialMenu->ActiveSelf() ||
        m_LoadingMenu->ActiveSelf())
        return;
    if (m_TapTap->ActiveSelf())
        m_TapTap->SetActive(false);
    // m_RightHand strikes the left half, m_LeftHand the right half.
    if (indx == 0)
        m_RightHand->Play(kHitState);
    else
        m_LeftHand->Play(kHitState);
    CheckPlank(indx);
}

// An indx other than 0 or 1 never counts as wood, yet plays the right-hand effects.
void GameGUIController::CheckPlank(int32_t indx) {
    const RandomPlank& plank = *m_CurrentPlank;
    const bool wood = (indx == 0 && plank.isLeftWood) || (indx == 1 && plank.isRightWood);
    const bool left = indx == 0;
    if (wood) {
        m_SFXController->PlayWoodPlankHit();
        if (left)
            m_VFXController->PlayLeftWoodPlankHitPS();
        else
            m_VFXController->PlayRightWoodPlankHitPS();
        m_SFXController->PlayWoodPlankBreak();
        IncreaseScore();
    } else if (m_IsBonusModeActive) {
        m_SFXController->PlayMetalPlankBreak();
        if (left)
            m_VFXController->PlayLeftMetalPlankBreakPS();
        else
            m_VFXController->PlayRightMetalPlankBreakPS();
        // Metal scores exactly like wood here, so it can also reach the next bonus threshold.
        IncreaseScore();
    } else {
        EndRun();
        m_SFXController->PlayMetalPlankHit();
        if (left)
            m_VFXController->PlayLeftMetalPlankHitPS();
        else
            m_VFXController->PlayRightMetalPlankHitPS();
        m_CurrentPlank->SetBumpSprite();
    }
}

// Bypasses Hit, so it still plays after game over or during a revive offer, when strikes are
// refused.
void GameGUIController::PlayLeftButtonHit() {
    m_RightHand->Play(kHitState);
    m_VFXController->PlayLeftWoodPlankHitPS();
    m_SFXController->PlayWoodPlankHit();
    m_SFXController->PlayWoodPlankBreak();
}

void GameGUIController::PlayRightButtonHit() {
    m_LeftHand->Play(kHitState);
    m_VFXController->PlayRightWoodPlankHitPS();
    m_SFXController->PlayWoodPlankHit();
    m_SFXController->PlayWoodPlankBreak();
}

} // namespace Tessarin
