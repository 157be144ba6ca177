/*
 * Enters the three reward behaviours in the engine's registry, each with the methods it exposes as
 * operations.
 */
#include "rewards/RegisterRewards.h"

#include "engine/Registry.h"
#include "rewards/LocalNotificationController.h"
#include "rewards/RandomGiftController.h"
#include "rewards/TimeBaseItemsController.h"

namespace Tessarin {

void RegisterRewards(engine::Registry& registry) {
    BEHAVIOUR(registry, LocalNotificationController)
        .OP(SendNotification)
        .OP(SendAndroidNotification)
        .OP(CancelAll)
        .OP(CancelNotification)
        .OP(InitAndroidNotifications);
    // Only these two are listed; the other member functions that run on the object are overrides
    // of Behaviour's own hooks.
    BEHAVIOUR(registry, TimeBaseItemsController).OP(Init).OP(SetupLocalPushNotifications);
    // Both the press handlers and their Invoked follow-ups are listed, while the private helpers
    // stay out.
    BEHAVIOUR(registry, RandomGiftController)
        .OP(SetFirstReward)
        .OP(SetRandomReward)
        .OP(CheckForReward)
        .OP(ClearRandomReward)
        .OP(OnGiftButtonPressed)
        .OP(OpenRandomRewardPanel)
        .OP(ClaimRandomReward)
        .OP(InvokedClaimRandomReward)
        .OP(CloseRandomRewardPanel)
        .OP(OpenDoubleReward)
        .OP(InvokedOpenDoubleReward)
        .OP(SetDoubleReward)
        .OP(AddMinute);
}

} // namespace Tessarin
