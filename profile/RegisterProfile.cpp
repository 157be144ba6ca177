#include "profile/RegisterProfile.h"

#include "engine/Registry.h"
#include "profile/CoinInfo.h"
#include "profile/InventoryController.h"

namespace Tessarin {

void RegisterProfile(engine::Registry& registry) {
    registry.AddStatic<InventoryController>("InventoryController")
        .StaticOp("Load", &InventoryController::Load)
        .StaticOp("LoadDefaultPlayer", &InventoryController::LoadDefaultPlayer)
        .StaticOp("Save", &InventoryController::Save);
    registry.AddBehaviour<CoinInfo>("CoinInfo")
        .Op("ShowInfo", &CoinInfo::ShowInfo)
        .Op("StartBlinking", &CoinInfo::StartBlinking)
        .Op("Blink", &CoinInfo::Blink);
}

} // namespace Tessarin
