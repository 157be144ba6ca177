// Wayland is left out only when no Wayland session can be reached and no driver was asked for.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <optional>
#include <string>

#include "backends/sdl/VideoDrivers.h"
#include "tests/support/ScopedEnv.h"

namespace {

// One row of the table: the three environment variables to set up, where an empty optional stands
// for no value, and whether the hint must leave Wayland out.
struct Case {
    const char* name;
    std::optional<std::string> runtimeDir, waylandDisplay, videoDriver;
    bool waylandSkipped;
};

TEST(VideoDrivers, WaylandIsSkippedOnlyWhenItCannotBeReached) {
    const Case cases[] = {
        {"no runtime folder", std::nullopt, std::nullopt, std::nullopt, true},
        {"a session's runtime folder", "/run/user/1000", std::nullopt, std::nullopt, false},
        {"a socket by its path", std::nullopt, "/tmp/wayland-1", std::nullopt, false},
        {"a driver asked for", std::nullopt, std::nullopt, "dummy", false},
    };
    for (const Case& c : cases) {
        // These guards live for one pass of the loop, so no row inherits another's environment.
        // WAYLAND_SOCKET has no value in any row, because a socket handed down by the session
        // running the test would be one more way to reach Wayland.
        test_support::ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtimeDir);
        test_support::ScopedEnv display("WAYLAND_DISPLAY", c.waylandDisplay);
        test_support::ScopedEnv socket("WAYLAND_SOCKET", std::nullopt);
        test_support::ScopedEnv driver("SDL_VIDEODRIVER", c.videoDriver);
        // Hints belong to the whole process, so one set in an earlier row would otherwise be read
        // back as this row's result.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        sdl::SkipUnreachableWayland();
        // SDL reads its environment variable as the hint.
        const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if (c.waylandSkipped) {
            ASSERT_NE(hint, nullptr) << c.name;
            const std::string drivers = hint;
            EXPECT_EQ(drivers.find("wayland"), std::string::npos) << c.name << ": " << drivers;
            EXPECT_NE(drivers.find("x11"), std::string::npos) << c.name << ": " << drivers;
        } else {
            // Two rows ask for no driver and expect a null hint, the last expects "dummy"
            // untouched. The null test comes first because a string cannot be built from a null
            // pointer.
            EXPECT_EQ(hint ? std::optional<std::string>(hint) : std::nullopt, c.videoDriver) << c.name;
        }
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
}

} // namespace
