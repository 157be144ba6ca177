#include "gameplay/RegisterGameplay.h"

#include "engine/Registry.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/RandomPlank.h"

namespace Tessarin {

void RegisterGameplay(engine::Registry& registry) {
    registry.AddBehaviour<RandomPlank>("RandomPlank")
        .Op("CreatePlank", &RandomPlank::CreatePlank)
        .Op("SetBumpSprite", &RandomPlank::SetBumpSprite)
        .Op("MakeAllWood", &RandomPlank::MakeAllWood);
    registry.AddBehaviour<GameGUIController>("GameGUIController")
        .Op("Hit", &GameGUIController::Hit)
        .Op("CheckPlank", &GameGUIController::CheckPlank)
        .Op("PlayLeftButtonHit", &GameGUIController::PlayLeftButtonHit)
        .Op("PlayRightButtonHit", &GameGUIController::PlayRightButtonHit)
        .Op("MoveDown", &GameGUIController::MoveDown)
        .Op("MakeAllWood", &GameGUIController::MakeAllWood)
        .Op("IncreaseScore", &GameGUIController::IncreaseScore)
        .Op("EnableBonus", &GameGUIController::EnableBonus)
        .Op("StartBonusEffects", &GameGUIController::StartBonusEffects)
        .Op("StartCountDown", &GameGUIController::StartCountDown)
        .Op("DecreaseBonusMater", &GameGUIController::DecreaseBonusMater)
        .Op("DisableBonusMode", &GameGUIController::DisableBonusMode)
        .Op("ShowReviveMenu", &GameGUIController::ShowReviveMenu)
        .Op("ReviveClicked", &GameGUIController::ReviveClicked)
        .Op("InvokedReviveClicked", &GameGUIController::InvokedReviveClicked)
        .Op("WatchReviveVideo", &GameGUIController::WatchReviveVideo)
        .Op("InvokedWatchVideo", &GameGUIController::InvokedWatchVideo)
        .Op("ExecuteGameOver", &GameGUIController::ExecuteGameOver)
        .Op("RevivedFromVideo", &GameGUIController::RevivedFromVideo)
        .Op("WatchDoublerVideo", &GameGUIController::WatchDoublerVideo)
        .Op("InvokedOpenDoublerVideo", &GameGUIController::InvokedOpenDoublerVideo)
        .Op("ShowgameOverDouble", &GameGUIController::ShowgameOverDouble)
        .Op("Restart", &GameGUIController::Restart)
        .Op("InvokedRestart", &GameGUIController::InvokedRestart)
        .Op("OpenMainMenu", &GameGUIController::OpenMainMenu)
        .Op("InvokedOpenMainMenu", &GameGUIController::InvokedOpenMainMenu)
        .Op("SubmitScoreToGC", &GameGUIController::SubmitScoreToGC)
        .Op("HandleGameOverMenu", &GameGUIController::HandleGameOverMenu)
        .Op("HandleReviveMenu", &GameGUIController::HandleReviveMenu)
        .Op("GameOverMES", &GameGUIController::GameOverMES);
}

} // namespace Tessarin
