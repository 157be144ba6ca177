#include "app/BalanceRun.h"

#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "gameplay/RunCoins.h"
#include "profile/PrefKeys.h"

namespace app {

RunOutcome PlayBalanceRun(const BalanceRunSetup& setup) {
    using Tessarin::GameGUIController;
    using Tessarin::GameProps;
    HeadlessOptions options;
    options.dataDir = setup.dataDir;
    options.seed = setup.gameSeed;
    HeadlessGame game(options);
    // A player's usual run: the bonus tutorial was seen on an earlier one.
    game.GetPrefs().SetBool(Tessarin::PrefKeys::Tutorial, true);
    game.Launch(1, true);
    // As the main menu reads it on a fresh profile, so the totem level counts this run's stages.
    GameProps::m_UnlockedTotems = -1;

    DealReadingBot bot(setup.bot);
    const engine::Time& time = game.GetEngine().GetTime();
    while (!GameProps::m_IsGameOver && time.game < setup.timeLimit - engine::Time::Tolerance) {
        bot.BeforeFrame(game);
        game.Frames(1);
    }

    RunOutcome outcome;
    GameGUIController& gui = game.Instance<GameGUIController>();
    outcome.score = gui.m_CurrentScore;
    outcome.stages = GameProps::m_UnlockedTotems + 1;
    outcome.seconds = time.game;
    // What the run paid at its end, or would pay where it was cut.
    outcome.coins = Tessarin::RunCoins();
    if (!GameProps::m_IsGameOver)
        outcome.end = RunEnd::TimeLimit;
    else if (gui.m_MaterImage->Fill() == 0)
        outcome.end = RunEnd::EmptyMeter;
    else
        outcome.end = RunEnd::Metal;
    return outcome;
}

} // namespace app
