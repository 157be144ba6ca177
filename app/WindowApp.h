#pragma once
// The game in a window (SDL2), and pictures of it without one.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct WindowOptions {
    std::filesystem::path dataDir;
    int firstScreen = 0;
    double seconds = 0;  // quit by itself after this many seconds of running; 0: until the window closes
    bool timing = false; // on quitting, print one line: startup, frames stepped and presented, longest frame
    std::vector<std::string> settings; // KEY=VALUE, over data/settings.json and the user's settings file
    bool autoplay = false;             // strike the play screen's wood halves by itself (app/AutoPlay.h)
    bool verbose = false; // the game's log lines to stderr too (they always go to the state folder's log)
    std::optional<std::string> link = std::nullopt;             // a tessarin:// URL the game was opened with
    std::optional<std::string> deepLinkValue = std::nullopt;    // --deep-link VALUE
    std::optional<std::filesystem::path> record = std::nullopt; // --record FILE.scn
};

// Runs the game in a window until the player closes it or the game quits; returns the exit code. With no
// display to open a window on, or a data folder without the screen to open on, says so in one line and
// returns 1. A launch with a link while a game runs hands the link to that game and returns 0 without
// opening a window.
int RunWindow(const WindowOptions& options);

// Runs a scenario script headless, then draws the state it left with SDL's software renderer into a
// PNG of the script's screen size, with the banner's strip when the script's banner has loaded; no
// window and no display needed. Returns the script's exit code
// when it fails, 1 when nothing can be drawn, else 0.
int RunScreenshot(const std::filesystem::path& dataDir, const std::filesystem::path& pngFile,
                  const std::string& scriptFile);

} // namespace app
