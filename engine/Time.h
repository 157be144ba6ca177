#pragma once
#include <cstdint>

namespace engine {

// The engine's three clocks, in seconds. Game time advances by the frame time clamped to MaxGameDelta;
// real time by what really passed; time since the screen loaded is game time since the last load.
struct Time {
    static constexpr double MaxGameDelta = 1.0 / 3.0;
    // Every due time is compared with this tolerance: due when now >= due - Tolerance.
    static constexpr double Tolerance = 1e-9;

    double game = 0;
    double real = 0;
    double levelLoadGame = 0;
    double deltaTime = 0;
    double realDeltaTime = 0;
    double fixedStep = 0.02;
    uint64_t frame = 0;

    double SinceLevelLoad() const { return game - levelLoadGame; }
};

} // namespace engine
