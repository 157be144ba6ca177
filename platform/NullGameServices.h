#pragma once
// The game-services client where the platform offers none: every request is a logged no-op, and
// sign-in and reports answer failure.
#include "platform/GameServices.h"

namespace engine {
class Engine;
}

namespace platform {

class NullGameServices : public GameServices {
public:
    explicit NullGameServices(engine::Engine& engine) : engine_(engine) {}

    void Activate() override;
    void SignIn(Answer answer) override;
    void ReportProgress(const std::string& achievementId, double percent, Answer answer) override;
    void ReportScore(const std::string& boardId, int64_t score, Answer answer) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardsUI() override;

private:
    void Fail(const char* what, Answer answer);

    engine::Engine& engine_;
};

} // namespace platform
