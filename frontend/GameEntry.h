#pragma once
// The game as the app sees it: its classes, its screens, and what happens at a launch.
#include <string>
#include <utility>
#include <vector>

namespace config {
class Settings;
}
namespace engine {
class Engine;
class Registry;
} // namespace engine

namespace Tessarin {

// Screen numbers and their layout files under data/screens.
const std::vector<std::pair<int, std::string>>& GameScreens();

// Whether the screen reads a saved date as it starts (the menu's random gift reads when it was last
// given), so that a launch on it can have the date formats made ahead.
bool ReadsSavedDates(int screen);

// Every class of the game code, with its fields and operations.
void RegisterGameClasses(engine::Registry& registry);

// The class-wide values that come from the deployment settings (before and at every launch).
void ConfigureGame(const config::Settings& settings);

// A launch: the device culture is captured.
void OnLaunch(engine::Engine& engine, const config::Settings& settings, const std::string& deviceCulture);

// Loads the player profile as the main menu does when it starts, and nothing else of its start-up:
// for running one screen alone.
void LoadProfileOnly(engine::Engine& engine);

} // namespace Tessarin
