#pragma once
// A player for measuring the game headless. It reads the lowest plank's halves from the game's objects
// and strikes a wood half: `Perfect` in the first frame a strike is accepted, `Human` after a reaction
// time and with a chance of picking the other half. The balance simulator plays with it, and so does
// the pinned run that checks a seeded run comes out the same on every build.
#include <cstdint>

#include "app/HeadlessGame.h"
#include "app/WoodHalfChooser.h"
#include "engine/Random.h"

namespace app {

enum class BotPolicy { Perfect, Human };

struct BotOptions {
    BotPolicy policy = BotPolicy::Perfect;
    // Human only. The reaction time, from the first frame a strike is accepted to the strike, is
    // lognormal: this median, and this standard deviation of its logarithm.
    double reactionMedianSeconds = 0.3;
    double reactionSpread = 0.35;
    // The chance of striking the half it did not mean to (which costs the run only on metal).
    double wrongHalfChance = 0.02;
    // The bot's own draws; the game's generator deals the planks and is never touched.
    uint64_t seed = 1;
    // An open revive offer is declined at once; otherwise the caller answers it.
    bool declinesRevives = true;
};

class DealReadingBot {
public:
    explicit DealReadingBot(const BotOptions& options);

    // Before each frame: queues the strike the next frame applies when it is time for one, and
    // declines an open revive offer. Off the play screen it waits.
    void BeforeFrame(HeadlessGame& game);

    long long StrikesQueued() const { return strikes_; }

private:
    double DrawReaction();
    bool DrawWrongHalf();
    double DrawUnit(); // uniform over the open interval (0, 1)

    BotOptions options_;
    engine::Random random_;
    // The game time by which the waiting strike is due, while strikes are accepted.
    double strikeDue_ = 0;
    bool waiting_ = false;
    WoodHalfChooser woodHalf_;
    long long strikes_ = 0;
};

} // namespace app
