/*
 * Prepares the play screen, validates its layout and advances the run frame by frame. Start
 * chooses between a fresh run and one resumed after a revive, whose score, stage and bonus fill
 * are carried in GameProps because the screen is reloaded in between. Update then takes strikes
 * first, ends the run on an empty meter, and otherwise drains the meter and slides the column.
 * RunHalted gates that step, and CheckLayout establishes the table sizes and ranges the other
 * methods index and divide by.
 */
#include "gameplay/GameGUIController.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "gameplay/DecimalText.h"
#include "gameplay/GameProps.h"
#include "gameplay/PlayAdverts.h"
#include "gameplay/RunCoins.h"
#include "gameplay/StageTable.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "profile/InventoryController.h"
#include "profile/PrefKeys.h"

namespace Tessarin {

namespace {
// One achievement per bonus stage: the highest stage reached is reported as an achievement index.
constexpr size_t kAchievementCount = 12;

// A missing object and an object without the component both give an empty Ref; unlike PlankAt,
// nothing is thrown.
template <class T> engine::Ref<T> FindPlayer(engine::Engine& engine, const char* objectName) {
    engine::GameObject* object = engine.GetWorld().Find(objectName);
    return engine::Ref<T>(object ? object->Get<T>() : nullptr);
}

// Puts the field's name in front, as in "field 'Planks': ...", so the layout entry to correct can
// be found.
std::string FieldProblem(const char* field, const std::string& problem) {
    return std::string("field '") + field + "': " + problem;
}
} // namespace

void GameGUIController::Awake() {
    m_Instance = this;
}

void GameGUIController::Start() {
    engine::Engine& engine = GetEngine();
    platform::PreferenceStore& prefs = *engine.Services().prefs;
    // The random gift recognises the app's very first start by this key.
    if (!prefs.HasKey(PrefKeys::FirstPlay))
        prefs.SetBool(PrefKeys::FirstPlay, true);
    // The flag outlives the screen. Left set by the previous run, it would make RunHalted true and
    // Update would do nothing.
    GameProps::m_IsGameOver = false;

    // The bottom plank's height before any slide is the strike position MoveDown aims for. With
    // the bottom plank at 345 and the next at 756, the slide ends once the second is below 345.1.
    currentPlankY = Planks.front()->position.y;
    m_CurrentPlank = &PlankAt(0);
    m_VFXController = FindPlayer<VFXController>(engine, "Particles");
    m_SFXController = FindPlayer<SFXManager>(engine, "SFXManager");

    if (GameProps::m_HasRevived)
        ResumeRevivedRun();
    else
        StartFreshRun();

    HideBannerForNoAdsPlayer();
    // The first threshold's reciprocal: a threshold of 20 gives 0.05. CheckLayout requires at
    // least 1, so the division holds. This comes after the branch above because a resumed run sets
    // CurrentBonusIndex there; at a later stage m_Step keeps its value.
    if (CurrentBonusIndex == 0)
        GameProps::m_Step = 1.0f / static_cast<float>(BonusActivationScore.front());
}

// The coins and the multiplier are kept outside this object, so the last run's values would carry
// over if they were not reset. The score needs no reset, as a new controller starts at 0.
void GameGUIController::StartFreshRun() {
    InventoryController::m_GameplayCoins = 0;
    InventoryController::m_ReviveMultiplier = 1;
    m_TapTap->Child(0)->SetActive(true);
    m_TapTap->Child(1)->SetActive(false);
    // The score and coin labels, the meters and the bonus figure stay as the layout shows them.
}

void GameGUIController::ResumeRevivedRun() {
    // A carried stage outside the tables is refused before anything changes.
    const int32_t stage = GameProps::m_CurrentBonusIndex;
    StageValue(BonusActivationScore, stage, "BonusActivationScore");

    m_TapTap->Child(0)->SetActive(false);
    m_TapTap->Child(1)->SetActive(true);
    // Must be cleared, or RunHalted would keep the resumed run standing still.
    GameProps::m_WaitingForRevive = false;
    CurrentBonusIndex = stage;
    BonusAnimal->Get<engine::Image>()->picture = StageValue(BonusAnimalSprites, stage, "BonusAnimalSprites");
    m_CurrentScore = GameProps::m_ScoreAfterRevive;
    ShowDecimal(*m_Score, m_CurrentScore);
    ShowDecimal(*m_Coin, RunCoins());
    BonusMaterGreen->SetFill(GameProps::m_BonusFillAmount);
    // A resumed run starts outside a bonus, so no bonus time is left to show.
    BonusMaterRed->SetFill(0);
    // Cleared only after the score and the green meter have taken their values, so a carried
    // amount is used once.
    GameProps::m_ScoreAfterRevive = 0;
    GameProps::m_BonusFillAmount = 0;
}

bool GameGUIController::RunHalted() const {
    return GameProps::m_IsGameOver || GameProps::m_WaitingForRevive;
}

void GameGUIController::Update() {
    if (RunHalted() || TutorialMenu->ActiveSelf())
        return;

    // A strike, or the empty meter, that ends the run or opens the revive offer ends this frame's
    // step too: the run ends once, and nothing scores or drains behind the offer.
    engine::Input& input = GetEngine().GetInput();
    if (input.PointerWentDown()) {
        // Whole-number division, and the middle itself counts as left: on a screen 1081 wide the
        // half is 540, so x = 540 strikes left and x = 541 strikes right.
        const int halfWidth = input.ScreenWidth() / 2;
        Hit(input.PointerPosition().x > static_cast<float>(halfWidth) ? 1 : 0);
        if (RunHalted())
            return;
    }
    // At most one key strike is passed on per frame, and left wins if both sides go down together.
    // It can follow a pointer strike in the same frame.
    if (input.KeyWentDown(engine::Key::Left) || input.KeyWentDown(engine::Key::A))
        Hit(0);
    else if (input.KeyWentDown(engine::Key::Right) || input.KeyWentDown(engine::Key::D))
        Hit(1);
    if (RunHalted())
        return;

    // Tested before the drain, so the run ends in the frame after the meter reaches 0.
    if (m_MaterImage->Fill() == 0) {
        EndRun();
        return;
    }
    // The drain waits while the tap hint is showing.
    if (!m_TapTap->ActiveSelf())
        DrainPunchMeter();
    // Despite its name, bMoveEnd is true while the column is still sliding. MoveDown clears it on
    // arrival and sets bCanHit again, so a slide spans as many frames as it needs.
    if (bMoveEnd)
        MoveDown();
}

void GameGUIController::OnDestroy() {
    StopBonusLoop();
}

// A tournament run goes straight to its results, without a revive offer.
void GameGUIController::EndRun() {
    if (GameProps::m_IsMESTournament)
        GameOverMES();
    else
        ShowReviveMenu();
}

// An index past the end throws from at(), so the unchecked access in the message below is reached
// only with a valid index.
RandomPlank& GameGUIController::PlankAt(size_t index) const {
    RandomPlank* plank = Planks.at(index)->Get<RandomPlank>();
    if (!plank)
        throw engine::Error("the plank '" + Planks[index]->Name() + "' has no RandomPlank");
    return *plank;
}

// Reports the first problem only. Sizes are tested before elements, since the later tests use
// front() and index the tables by stage.
std::string GameGUIController::CheckLayout() const {
    // MoveDown measures its arrival by the second plank, so one plank is not enough.
    if (Planks.size() < 2)
        return FieldProblem("Planks",
                            "the column needs at least 2 planks, not " + std::to_string(Planks.size()));
    std::set<const engine::GameObject*> seen;
    for (const auto& plank : Planks) {
        if (!plank->Get<RandomPlank>())
            return FieldProblem("Planks", "the object '" + plank->Name() + "' has no RandomPlank");
        // MoveDown lowers every entry of the list, so a plank listed twice would sink two steps a
        // frame.
        if (!seen.insert(plank.Get()).second)
            return FieldProblem("Planks", "the plank '" + plank->Name() + "' is listed twice");
        // The column's parent is hidden when the run ends.
        if (!plank->Parent() || plank->Parent() != Planks.front()->Parent())
            return FieldProblem("Planks", "every plank sits in one column object, the parent of the first");
    }
    if (m_TapTap->ChildCount() < 2)
        return FieldProblem("m_TapTap",
                            "the tap hint needs two children: a fresh run's, then a resumed run's");
    if (!BonusAnimal->Get<engine::Image>() || !BonusAnimal->Get<engine::Animator>())
        return FieldProblem("BonusAnimal", "the bonus figure needs a picture and an animator");
    // Written as a negated comparison so that a NaN fill is refused too; the speed and drain tests
    // use the same form.
    if (!(m_MaterImage->Fill() > 0))
        return FieldProblem("m_MaterImage", "the punch meter must start above 0, or the run ends at once");
    // At speed 0 the second plank would never arrive, and bCanHit would not be set again after a
    // slide.
    if (!(m_MoveDownSpeed > 0) || !std::isfinite(m_MoveDownSpeed))
        return FieldProblem("m_MoveDownSpeed", "the slide speed must be above 0");
    if (!std::isfinite(m_PunchMaterIncreaseSpeed))
        return FieldProblem("m_PunchMaterIncreaseSpeed", "the refill must be a finite number");

    // This table's length sets the number of stages; the other stage tables are measured against
    // it.
    const size_t stages = BonusActivationScore.size();
    if (stages == 0)
        return FieldProblem("BonusActivationScore", "needs at least one bonus stage");
    if (stages > kAchievementCount)
        return FieldProblem("BonusActivationScore", std::to_string(stages) + " stages, but there are only " +
                                                        std::to_string(kAchievementCount) + " achievements");
    if (BonusActivationScore.front() < 1)
        return FieldProblem("BonusActivationScore", "the first threshold must be at least 1");
    // Equal neighbours are refused as well: 20, 50, 50 fails at i = 2.
    for (size_t i = 1; i < stages; ++i)
        if (BonusActivationScore[i] <= BonusActivationScore[i - 1])
            return FieldProblem("BonusActivationScore", "thresholds must rise from stage to stage");
    // Builds only the message. Longer tables are accepted, and their extra entries are not checked
    // below.
    auto shorter = [stages](const char* field, size_t length) {
        return FieldProblem(field, std::to_string(length) + " stages, shorter than BonusActivationScore's " +
                                       std::to_string(stages));
    };
    if (m_PunchMaterDecreaseSpeed.size() < stages)
        return shorter("m_PunchMaterDecreaseSpeed", m_PunchMaterDecreaseSpeed.size());
    if (BonusTime.size() < stages)
        return shorter("BonusTime", BonusTime.size());
    if (BonusAnimalSprites.size() < stages)
        return shorter("BonusAnimalSprites", BonusAnimalSprites.size());
    for (size_t i = 0; i < stages; ++i) {
        if (!(m_PunchMaterDecreaseSpeed[i] >= 0) || !std::isfinite(m_PunchMaterDecreaseSpeed[i]))
            return FieldProblem("m_PunchMaterDecreaseSpeed", "drain rates must be finite and not negative");
        if (BonusTime[i] < 1)
            return FieldProblem("BonusTime", "a bonus lasts at least 1 second");
    }
    return {};
}

// Entries marked FromLayout are set by the layout; those without a flag, from CurrentBonusIndex to
// bMoveEnd, are run state.
void GameGUIController::Fields(engine::FieldVisitor& v) {
    using engine::FromLayout;
    using engine::Optional;
    FIELD(m_LeftHand, FromLayout);
    FIELD(m_RightHand, FromLayout);
    FIELD(Planks, FromLayout);
    FIELD(m_TapTap, FromLayout);
    FIELD(m_CountDown, FromLayout);
    FIELD(m_GameOverMenu, FromLayout);
    FIELD(m_GameOverMenuMES, FromLayout);
    FIELD(TutorialMenu, FromLayout);
    FIELD(m_ReviveMenu, FromLayout);
    FIELD(m_LoadingMenu, FromLayout);
    FIELD(m_Makivara, FromLayout);
    FIELD(m_Torii, FromLayout);
    FIELD(m_MaterImage, FromLayout);
    FIELD(m_SecondaryCanvasBackground, FromLayout);
    FIELD(m_GameOverDoublerButton, FromLayout);
    FIELD(m_GameOverDoublerButtonMES, FromLayout);
    FIELD(m_ReviveVideoButton, FromLayout);
    FIELD(m_ReviveButton, FromLayout);
    FIELD(m_Score, FromLayout);
    FIELD(m_Coin, FromLayout);
    FIELD(m_GameOverScore, FromLayout);
    FIELD(m_GameOverCoins, FromLayout);
    FIELD(m_GameOverScoreMES, FromLayout);
    FIELD(m_GameOverCoinsMES, FromLayout);
    FIELD(m_PunchMaterDecreaseSpeed, FromLayout);
    // The two optional speeds have defaults in the class, 2 and 50, so the layout may omit them.
    FIELD(m_PunchMaterIncreaseSpeed, FromLayout | Optional);
    FIELD(m_MoveDownSpeed, FromLayout | Optional);
    FIELD(BonusMaterRed, FromLayout);
    FIELD(BonusMaterGreen, FromLayout);
    FIELD(BonusActivationScore, FromLayout);
    FIELD(BonusTime, FromLayout);
    FIELD(BonusAnimal, FromLayout);
    FIELD(BonusAnimalSprites, FromLayout);
    FIELD(m_ReviveMenuCoinInfo, FromLayout);
    FIELD(m_GameOverCoinInfo, FromLayout);
    FIELD(m_GameOverCoinInfoMES, FromLayout);
    FIELD(CurrentBonusIndex);
    FIELD(currentPlankY);
    FIELD(m_CurrentPlank);
    FIELD(bCanHit);
    FIELD(m_IsBonusModeActive);
    FIELD(m_VFXController);
    FIELD(m_SFXController);
    FIELD(m_CurrentScore);
    FIELD(m_CurrentTimeElapsed);
    FIELD(bMoveEnd);
    FIELD(m_VideoLoadingPanel, FromLayout);
    FIELD(m_VideoFailedPanel, FromLayout);
}

void GameGUIController::ClassFields(engine::FieldVisitor& v) {
    FIELD(m_Instance);
}

// Empties the class-wide reference, which would otherwise outlast the run of the app state it
// belongs to.
void GameGUIController::ResetClassState() {
    m_Instance.Reset();
}

} // namespace Tessarin
