#pragma once
// The game-services client: the local user's sign-in, achievement progress, leaderboard scores and the
// service's own achievements and leaderboards screens.
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Every answer comes on the main thread, handed to the engine as a service answer
// (engine::Engine::PostServiceAnswer), so it runs in the platform-events phase of a later frame and
// never inside the request that asked for it. Answers may arrive in any order relative to later
// requests. An empty answer is allowed: nobody waits for it.
class GameServices {
public:
    using Answer = std::function<void(bool success)>;

    virtual ~GameServices() = default;

    // Makes this client the platform's active social service.
    virtual void Activate() = 0;
    virtual void SignIn(Answer answer) = 0;
    // percent: 100 unlocks the achievement.
    virtual void ReportProgress(const std::string& achievementId, double percent, Answer answer) = 0;
    virtual void ReportScore(const std::string& boardId, int64_t score, Answer answer) = 0;
    virtual void ShowAchievementsUI() = 0;
    // Every leaderboard of the game, none picked out.
    virtual void ShowLeaderboardsUI() = 0;
};

} // namespace platform
