#include "app/DealReadingBot.h"

#include <cmath>
#include <numbers>

#include "engine/GameObject.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "gameplay/RandomPlank.h"

namespace app {

namespace {
using Tessarin::GameGUIController;
using Tessarin::GameProps;

// What Hit refuses, read the same way: a strike the game would not take is never queued.
bool StrikesAccepted(const GameGUIController& gui) {
    return gui.bCanHit && gui.m_CurrentPlank && !GameProps::m_IsGameOver && !GameProps::m_WaitingForRevive &&
           !gui.TutorialMenu->ActiveSelf() && !gui.m_LoadingMenu->ActiveSelf();
}
} // namespace

DealReadingBot::DealReadingBot(const BotOptions& options) : options_(options), random_(options.seed) {}

void DealReadingBot::BeforeFrame(HeadlessGame& game) {
    GameGUIController* gui = GameGUIController::m_Instance.Get();
    if (!gui || !game.Launched())
        return;
    if (GameProps::m_WaitingForRevive && !GameProps::m_IsGameOver) {
        waiting_ = false;
        if (options_.declinesRevives && gui->m_ReviveMenu->ActiveSelf())
            gui->ExecuteGameOver();
        return;
    }
    if (!StrikesAccepted(*gui)) {
        waiting_ = false;
        return;
    }
    const double now = game.GetEngine().GetTime().game;
    if (!waiting_) {
        waiting_ = true;
        strikeDue_ = now + (options_.policy == BotPolicy::Human ? DrawReaction() : 0.0);
    }
    // The strike lands in the next frame, one frame time from now.
    if (now + game.GetFrameTime() < strikeDue_ - engine::Time::Tolerance)
        return;
    const Tessarin::RandomPlank& plank = *gui->m_CurrentPlank;
    bool right = woodHalf_.StrikeRight(plank);
    if (options_.policy == BotPolicy::Human && DrawWrongHalf())
        right = !right;
    game.Strike(right);
    waiting_ = false;
    ++strikes_;
}

double DealReadingBot::DrawUnit() {
    return (static_cast<double>(random_.NextU32()) + 0.5) / 4294967296.0;
}

double DealReadingBot::DrawReaction() {
    // Box-Muller: one standard normal from two uniform draws, taken in a fixed order (the operands of
    // one expression could be drawn either way round by another compiler).
    const double radius = DrawUnit();
    const double angle = DrawUnit();
    const double normal = std::sqrt(-2.0 * std::log(radius)) * std::cos(2.0 * std::numbers::pi * angle);
    return options_.reactionMedianSeconds * std::exp(options_.reactionSpread * normal);
}

bool DealReadingBot::DrawWrongHalf() {
    return DrawUnit() < options_.wrongHalfChance;
}

} // namespace app
