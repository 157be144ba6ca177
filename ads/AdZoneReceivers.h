#pragma once
// Where a rewarded video meets the screens that ask for it: their loading and failure panels, the
// payouts other controllers make, and the buttons a failed video gives back. A receiver whose screen
// was left (or whose controller is not part of the game) answers "gone", so the advert controller
// logs that and carries on.
#include <cstdint>
#include <memory>
#include <optional>

namespace engine {
class GameObject;
}

namespace Tessarin {

enum class ZoneScreen { None, MainMenu, PlayScreen };

struct VideoPanels {
    engine::GameObject* loading = nullptr;
    engine::GameObject* failed = nullptr;
};

class AdZoneReceivers {
public:
    virtual ~AdZoneReceivers() = default;

    // The video panels of a screen; none while that screen's controller is gone.
    virtual std::optional<VideoPanels> PanelsOf(ZoneScreen screen) = 0;

    // Payouts of the play screen and of the gift controller; false when the receiver is gone.
    virtual bool RevivedFromVideo() = 0;
    virtual bool ShowgameOverDouble(int32_t prize) = 0;
    virtual bool ShowgameOverDoubleMES(int32_t prize) = 0;
    virtual bool SetDoubleReward(int32_t prize) = 0;

    // After a failed revive or doubling video the results doubler's offer button and the coin
    // revive's button take presses again; nothing when the play screen is gone.
    virtual void MakeRetryButtonsInteractable() = 0;
};

// The game's own screens, reached through their controllers' class-wide instances.
std::unique_ptr<AdZoneReceivers> MakeGameZoneReceivers();

} // namespace Tessarin
