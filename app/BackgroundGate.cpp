/*
 * Decides whether a frame runs and how much time it covers.
 */
#include "app/BackgroundGate.h"

#include <algorithm>

#include "engine/Time.h"

namespace app {

std::optional<BackgroundGate::Step> BackgroundGate::Next(double now, bool background) {
    if (background && noticeRun_) {
        stood_ = true;
        return std::nullopt;
    }
    noticeRun_ = background;
    // Skipped frames leave last_ alone: a notice at 10 s and a return at 40 s give 30 s real.
    const double real = last_ ? std::max(0.0, now - *last_) : 0;
    last_ = now;
    Step step{std::min(real, engine::Time::MaxGameDelta), real, stood_};
    stood_ = false;
    return step;
}

} // namespace app
