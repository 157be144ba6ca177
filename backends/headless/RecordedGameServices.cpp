/*
 * Records achievement and score reports and posts their answers through the engine. The signed-in
 * flag, set when a sign-in answer arrives, decides whether later reports succeed.
 */
#include "backends/headless/RecordedGameServices.h"

#include <utility>

#include "engine/Engine.h"

namespace headless {

// An empty callback posts nothing.
void RecordedGameServices::Reply(Answer answer, bool success) {
    if (answer)
        engine_.PostServiceAnswer([answer = std::move(answer), success] { answer(success); });
}

void RecordedGameServices::SignIn(Answer answer) {
    ++signInsAsked_;
    const bool succeeds = signInSucceeds_;
    // The user is signed in (or out) when the answer arrives, not when it is asked for.
    engine_.PostServiceAnswer([this, answer = std::move(answer), succeeds] {
        signedIn_ = succeeds;
        if (answer)
            answer(succeeds);
    });
}

void RecordedGameServices::ReportProgress(const std::string& achievementId, double percent, Answer answer) {
    // Recorded even when signed out. Success is read now, so a report made before the first
    // sign-in answer arrives fails.
    achievements_.push_back({achievementId, percent});
    Reply(std::move(answer), signedIn_);
}

void RecordedGameServices::ReportScore(const std::string& boardId, int64_t score, Answer answer) {
    leaderboard_.push_back({boardId, score});
    Reply(std::move(answer), signedIn_);
}

} // namespace headless
