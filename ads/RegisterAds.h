#pragma once
// How the advertising subsystem joins the game: its classes and its deployment settings.

namespace config {
class Settings;
}
namespace engine {
class Registry;
}

namespace Tessarin {

void RegisterAds(engine::Registry& registry);
void ConfigureAds(const config::Settings& settings);

} // namespace Tessarin
