#pragma once
// The scripted game-services client: it records what the game asked for and answers in the next
// frame. Sign-in answers as the script says; reports succeed while the local user is signed in and
// fail before a sign-in has succeeded (as a real service refuses a signed-out player).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/GameServices.h"

namespace engine {
class Engine;
}

namespace headless {

class RecordedGameServices : public platform::GameServices {
public:
    struct ProgressReport {
        std::string id;
        double percent;
        bool operator==(const ProgressReport&) const = default;
    };
    struct ScoreReport {
        std::string board;
        int64_t score;
        bool operator==(const ScoreReport&) const = default;
    };

    explicit RecordedGameServices(engine::Engine& engine) : engine_(engine) {}

    // The answer to sign-ins asked from now on.
    void SetSignInSucceeds(bool succeeds) { signInSucceeds_ = succeeds; }

    void Activate() override { activated_ = true; }
    void SignIn(Answer answer) override;
    void ReportProgress(const std::string& achievementId, double percent, Answer answer) override;
    void ReportScore(const std::string& boardId, int64_t score, Answer answer) override;
    void ShowAchievementsUI() override { screens_.emplace_back("achievements"); }
    void ShowLeaderboardsUI() override { screens_.emplace_back("leaderboard"); }

    bool Activated() const { return activated_; }
    bool SignedIn() const { return signedIn_; }
    int SignInsAsked() const { return signInsAsked_; }
    const std::vector<ProgressReport>& Achievements() const { return achievements_; }
    const std::vector<ScoreReport>& Leaderboard() const { return leaderboard_; }
    // "achievements" or "leaderboard", as opened.
    const std::vector<std::string>& Screens() const { return screens_; }

private:
    void Reply(Answer answer, bool success);

    engine::Engine& engine_;
    bool signInSucceeds_ = true;
    bool activated_ = false;
    bool signedIn_ = false;
    int signInsAsked_ = 0;
    std::vector<ProgressReport> achievements_;
    std::vector<ScoreReport> leaderboard_;
    std::vector<std::string> screens_;
};

} // namespace headless
