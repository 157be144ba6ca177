#include "frontend/GameEntry.h"

#include "engine/Engine.h"
#include "engine/Registry.h"
#include "gameplay/GameProps.h"

namespace Tessarin {

const std::vector<std::pair<int, std::string>>& GameScreens() {
    static const std::vector<std::pair<int, std::string>> screens = {{0, "menu.json"}, {1, "play.json"}};
    return screens;
}

void RegisterGameClasses(engine::Registry& registry) {
    registry.AddStatic<GameProps>("GameProps").StaticOp("QuitNative", &GameProps::QuitNative);
}

void ConfigureGame(const config::Settings& settings) {
    GameProps::Configure(settings, GameProps::m_LocalCulture);
}

void OnLaunch(engine::Engine&, const config::Settings& settings, const std::string& deviceCulture) {
    GameProps::Configure(settings, deviceCulture);
}

void LoadProfileOnly(engine::Engine&) {}

} // namespace Tessarin
