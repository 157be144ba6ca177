#include "online/RegisterDeepLinks.h"

#include "engine/Registry.h"
#include "online/MES_DeepLinkManager.h"

namespace MES {

void RegisterDeepLinks(engine::Registry& registry) {
    registry.AddBehaviour<MES_DeepLinkManager>("MES_DeepLinkManager")
        .Op("Initialize", &MES_DeepLinkManager::Initialize);
}

} // namespace MES
