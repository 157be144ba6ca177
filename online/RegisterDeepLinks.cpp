/*
 * Enters MES_DeepLinkManager and eight of its methods in the registry passed in; OnDeepLink, which
 * starts the chain, is not among them.
 */
#include "online/RegisterDeepLinks.h"

#include "engine/Registry.h"
#include "online/MES_DeepLinkManager.h"

namespace MES {

void RegisterDeepLinks(engine::Registry& registry) {
    BEHAVIOUR(registry, MES_DeepLinkManager)
        .OP(Initialize)
        .OP(OnInitialize)
        .OP(CheckVersion)
        .OP(LoadMatch)
        .NAMED(RunValidator)
        .OP(SendRoundStatsToMES)
        .OP(OnValidationSuccess)
        .OP(OnValidationFailure);
}

} // namespace MES
