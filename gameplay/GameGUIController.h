#pragma once
// The play screen's controller: the run's set-up, its per-frame step, strikes, the plank column, the
// punch meter, scoring and bonus stages, and the end of the run. One per loaded play screen.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/ObjectRef.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"
#include "engine/Routine.h"
#include "frontend/SFXManager.h"
#include "frontend/VFXController.h"
#include "gameplay/RandomPlank.h"
#include "profile/CoinInfo.h"
#include "profile/GameData.h"

namespace Tessarin {

class GameGUIController : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "GameGUIController";

    // The controller of the loaded play screen, set when it is created.
    static inline engine::Ref<GameGUIController> m_Instance;

    engine::Ref<engine::Animator> m_LeftHand;  // plays "Hit" on a strike of the right half
    engine::Ref<engine::Animator> m_RightHand; // plays "Hit" on a strike of the left half
    std::vector<engine::ObjectRef> Planks;     // the column, bottom first
    engine::ObjectRef m_TapTap;                // child 0: fresh run's hint, child 1: resumed run's
    engine::Ref<engine::Animator> m_CountDown;
    engine::ObjectRef m_GameOverMenu;
    engine::ObjectRef m_GameOverMenuMES;
    engine::ObjectRef TutorialMenu;
    engine::ObjectRef m_ReviveMenu;
    engine::ObjectRef m_LoadingMenu;
    engine::ObjectRef m_Makivara;
    engine::ObjectRef m_Torii;
    engine::Ref<engine::Image> m_MaterImage; // the punch meter
    engine::ObjectRef m_SecondaryCanvasBackground;
    engine::ObjectRef m_GameOverDoublerButton;
    engine::ObjectRef m_GameOverDoublerButtonMES;
    engine::ObjectRef m_ReviveVideoButton;
    engine::ObjectRef m_ReviveButton;
    engine::Ref<engine::Label> m_Score;
    engine::Ref<engine::Label> m_Coin;
    engine::Ref<engine::Label> m_GameOverScore;
    engine::Ref<engine::Label> m_GameOverCoins;
    engine::Ref<engine::Label> m_GameOverScoreMES;
    engine::Ref<engine::Label> m_GameOverCoinsMES;
    std::vector<float> m_PunchMaterDecreaseSpeed; // fill units per second of game time, per stage
    float m_PunchMaterIncreaseSpeed = 2;          // per scored strike
    float m_MoveDownSpeed = 50;                   // layout units per second
    engine::Ref<engine::Image> BonusMaterRed;     // bonus time left
    engine::Ref<engine::Image> BonusMaterGreen;   // progress towards the next stage
    std::vector<int32_t> BonusActivationScore;    // absolute score that starts each stage's bonus
    std::vector<int32_t> BonusTime;               // seconds, per stage
    engine::ObjectRef BonusAnimal;                // a picture with an animator
    std::vector<engine::Picture> BonusAnimalSprites;
    engine::Ref<CoinInfo> m_ReviveMenuCoinInfo;
    engine::Ref<CoinInfo> m_GameOverCoinInfo;
    engine::Ref<CoinInfo> m_GameOverCoinInfoMES;
    int32_t CurrentBonusIndex = 0;
    float currentPlankY = 0;
    engine::Ref<RandomPlank> m_CurrentPlank;
    bool bCanHit = true;
    bool m_IsBonusModeActive = false;
    engine::Ref<VFXController> m_VFXController;
    engine::Ref<SFXManager> m_SFXController;
    int32_t m_CurrentScore = 0;
    float m_CurrentTimeElapsed = 0;
    bool bMoveEnd = false;
    engine::ObjectRef m_VideoLoadingPanel;
    engine::ObjectRef m_VideoFailedPanel;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    std::string CheckLayout() const override;

    // Strikes: index 0 is the left half, 1 the right half.
    void Hit(int32_t indx);
    void CheckPlank(int32_t indx);
    // The strike feedback of a menu button, on the left or the right.
    void PlayLeftButtonHit();
    void PlayRightButtonHit();

    // The column.
    void MoveDown();
    void MakeAllWood();

    // Score and bonus stages.
    void IncreaseScore();
    void EnableBonus();
    void StartBonusEffects();
    void StartCountDown();
    engine::Routine DecreaseBonusMater();
    void DisableBonusMode();

    // The end of a regular run: the revive offer, opened when the run fails.
    void ShowReviveMenu();
    // Its buttons: a revive paid with coins, a revive for a video, and the decline, which ends the run.
    void ReviveClicked();
    void InvokedReviveClicked();
    void WatchReviveVideo();
    void InvokedWatchVideo();
    void ExecuteGameOver();
    // The revive video paid out.
    void RevivedFromVideo();
    // The regular results: the doubling video and what it pays out, restart and the way to the menu.
    void WatchDoublerVideo();
    void InvokedOpenDoublerVideo();
    void ShowgameOverDouble(int32_t _Prize);
    void Restart();
    void InvokedRestart();
    void OpenMainMenu();
    void InvokedOpenMainMenu();
    // Reports the stored best score to the leaderboard, when the game services are there.
    void SubmitScoreToGC();
    void HandleGameOverMenu(bool _Show);
    void HandleReviveMenu(bool _Show);
    // The end of a tournament run: its results, the score doubler and the submission.
    void GameOverMES();
    void WatchDoublerVideoMES();
    void InvokedOpenDoublerVideoMES();
    void ShowgameOverDoubleMES(int32_t _Prize);
    void SubmitScoreMES();
    void EndMESTournament();
    // Closes the doubler's offer a few seconds of real time after the results open.
    engine::Routine CloseRewardPanel();

    void Fields(engine::FieldVisitor& v);
    static void ClassFields(engine::FieldVisitor& v);
    static void ResetClassState();

    // Layout values of the column's slots.
    static constexpr float kBottomSlotY = 345;
    static constexpr float kSlotSpacing = 411;
    static constexpr float kTopSlotY = 1986;

private:
    void StartFreshRun();
    void ResumeRevivedRun();
    // The run has ended or waits on the revive offer: the play screen stands still.
    bool RunHalted() const;
    void EndRun();
    void DrainPunchMeter();
    // Only the bonus's end stops its loop sound; a run that ends, or a screen that is left, during a
    // bonus stops it here, since that end never comes once the screen is gone.
    void StopBonusLoop();
    void InvokeShowReviveMenu();
    void ClearScene();
    // The loaded player profile; the main menu loads it before any run.
    static GameData& Profile();
    // The offer is open and no revive has begun on this screen: the one moment a revive may begin.
    bool ReviveOfferOpen() const;
    void Revive();
    void GameOver();
    void ShowgameOverMenu();
    void ShowGameOverRewards();
    RandomPlank& PlankAt(size_t index) const;
    void ShowgameOverMenuMES();
    void ShowGameOverRewardsMES();

    // Set once a revive has been paid for or granted: it reloads the screen, so it is the last one here.
    bool reviveBegun_ = false;
    // The tournament results: submitted (the report goes once), and doubled (once).
    bool tournamentEnded_ = false;
    bool scoreDoubled_ = false;
};

} // namespace Tessarin
