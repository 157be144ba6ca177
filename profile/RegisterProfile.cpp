/*
 * Enters the profile owner as a class-wide type and the coin counter as a behaviour, each with its
 * callable operations.
 */
#include "profile/RegisterProfile.h"

#include "engine/Registry.h"
#include "profile/CoinInfo.h"
#include "profile/InventoryController.h"

namespace Tessarin {

void RegisterProfile(engine::Registry& registry) {
    CLASS_WIDE(registry, InventoryController).OP(Load).OP(LoadDefaultPlayer).OP(Save);
    BEHAVIOUR(registry, CoinInfo).OP(ShowInfo).OP(StartBlinking).OP(Blink);
}

} // namespace Tessarin
