#pragma once
// Whether the window's game runs a frame, and with which frame times. While the window is in the
// background (unfocused, minimised or hidden) the game stands still, as a phone app the system has
// suspended: the frame that brings it the pause notice runs, then none until the window is back. The
// first frame after that is a stall: all the real time that passed, game time at most the engine's
// longest step, as the scenario runner's `stall` gives.
#include <optional>

namespace app {

class BackgroundGate {
public:
    struct Step {
        double gameDelta = 0;
        double realDelta = 0;
        bool resumed = false; // the first frame after the game stood still
    };

    // now: seconds on a steady clock, never going back; background: the game has been told (or is
    // told in this frame) that it is in the background. None: no frame now.
    std::optional<Step> Next(double now, bool background);

private:
    std::optional<double> last_; // when the last frame ran
    bool noticeRun_ = false;     // the frame that told the game it went to the background has run
    bool stood_ = false;         // a frame was left out since the last one ran
};

} // namespace app
