/*
 * Carries the advert controller's payouts and panel requests to the controllers of the play
 * screen, the main menu and the random gift. GameZoneReceivers keeps no pointers: each call looks
 * its controller up anew, so a screen left while a video ran is reported as gone instead of being
 * used. The yes or no answers let the caller log a payout that reached nobody.
 */
#include "ads/AdZoneReceivers.h"

#include <initializer_list>
#include <string>

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/GameObject.h"
#include "frontend/MainMenuGUIController.h"
#include "gameplay/GameGUIController.h"
#include "rewards/RandomGiftController.h"

namespace Tessarin {

namespace {
// Follows child indices down from the given object, so {0, 1} means child 1 of its child 0. A
// missing child or button throws with the given name, so a changed layout shows up as a clear
// error.
engine::Button& ButtonAt(engine::GameObject& from, std::initializer_list<size_t> path, const char* what) {
    engine::GameObject* at = &from;
    for (size_t index : path) {
        at = at->Child(index);
        if (!at)
            throw engine::Error(std::string(what) + " is missing from the play screen");
    }
    auto* button = at->Get<engine::Button>();
    if (!button)
        throw engine::Error(std::string(what) + " has no button");
    return *button;
}

// Each operation of another controller that a zone calls is one function here.
class GameZoneReceivers : public AdZoneReceivers {
public:
    // Either pointer in the result may be null even when the screen is there, so callers check
    // each one before use.
    std::optional<VideoPanels> PanelsOf(ZoneScreen screen) override {
        switch (screen) {
        case ZoneScreen::PlayScreen:
            if (GameGUIController* play = GameGUIController::m_Instance.Get())
                return VideoPanels{play->m_VideoLoadingPanel.Get(), play->m_VideoFailedPanel.Get()};
            return std::nullopt;
        case ZoneScreen::MainMenu:
            if (MainMenuGUIController* menu = MainMenuGUIController::m_Instance.Get())
                return VideoPanels{menu->m_VideoLoadingPanel.Get(), menu->m_VideoFailedPanel.Get()};
            return std::nullopt;
        case ZoneScreen::None:
            return std::nullopt;
        }
        // Reached only by a value outside the enumeration, since each named case returns above.
        return std::nullopt;
    }

    bool RevivedFromVideo() override {
        GameGUIController* play = GameGUIController::m_Instance.Get();
        if (play)
            play->RevivedFromVideo();
        return play != nullptr;
    }
    bool ShowgameOverDouble(int32_t prize) override {
        GameGUIController* play = GameGUIController::m_Instance.Get();
        if (play)
            play->ShowgameOverDouble(prize);
        return play != nullptr;
    }
    bool ShowgameOverDoubleMES(int32_t prize) override {
        GameGUIController* play = GameGUIController::m_Instance.Get();
        if (play)
            play->ShowgameOverDoubleMES(prize);
        return play != nullptr;
    }
    bool SetDoubleReward(int32_t prize) override {
        // Unlike the play screen, the gift controller is searched for in the engine, and null here
        // becomes the "gone" answer.
        RandomGiftController* gift = engine::Engine::Current().FindInstance<RandomGiftController>();
        if (gift)
            gift->SetDoubleReward(prize);
        return gift != nullptr;
    }

    void MakeRetryButtonsInteractable() override {
        GameGUIController* play = GameGUIController::m_Instance.Get();
        if (!play)
            return;
        // The indices follow the layout of each button object, so moving their children means
        // changing these paths too.
        ButtonAt(*play->m_GameOverDoublerButton, {0, 1}, "the doubler's offer button").interactable = true;
        ButtonAt(*play->m_ReviveButton, {0}, "the coin revive's button").interactable = true;
    }
};
} // namespace

std::unique_ptr<AdZoneReceivers> MakeGameZoneReceivers() {
    return std::make_unique<GameZoneReceivers>();
}

} // namespace Tessarin
