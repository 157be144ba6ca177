/*
 * Enters the play screen's two behaviours in the engine's registry, each with its operations
 * chained onto the entry.
 */
#include "gameplay/RegisterGameplay.h"

#include "engine/Registry.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/RandomPlank.h"

namespace Tessarin {

void RegisterGameplay(engine::Registry& registry) {
    // The three listed operations take no arguments; ShowHalves, which takes two, and the Awake
    // override are left out.
    BEHAVIOUR(registry, RandomPlank).OP(CreatePlank).OP(SetBumpSprite).OP(MakeAllWood);
    // The operations are given as bare identifiers, so a renamed method needs its entry here
    // changed too, irregular spellings such as ShowgameOverDouble included. MakeAllWood is listed
    // for both classes, once under each.
    BEHAVIOUR(registry, GameGUIController)
        .OP(Hit)
        .OP(CheckPlank)
        .OP(PlayLeftButtonHit)
        .OP(PlayRightButtonHit)
        .OP(MoveDown)
        .OP(MakeAllWood)
        .OP(IncreaseScore)
        .OP(EnableBonus)
        .OP(StartBonusEffects)
        .OP(StartCountDown)
        .OP(DecreaseBonusMater)
        .OP(DisableBonusMode)
        .OP(ShowReviveMenu)
        .OP(ReviveClicked)
        .OP(InvokedReviveClicked)
        .OP(WatchReviveVideo)
        .OP(InvokedWatchVideo)
        .OP(ExecuteGameOver)
        .OP(RevivedFromVideo)
        .OP(WatchDoublerVideo)
        .OP(InvokedOpenDoublerVideo)
        .OP(ShowgameOverDouble)
        .OP(Restart)
        .OP(InvokedRestart)
        .OP(OpenMainMenu)
        .OP(InvokedOpenMainMenu)
        .OP(SubmitScoreToGC)
        .OP(HandleGameOverMenu)
        .OP(HandleReviveMenu)
        .OP(GameOverMES)
        .OP(CloseRewardPanel)
        .OP(WatchDoublerVideoMES)
        .OP(InvokedOpenDoublerVideoMES)
        .OP(ShowgameOverDoubleMES)
        .OP(SubmitScoreMES)
        .OP(EndMESTournament);
}

} // namespace Tessarin
