#pragma once
// The settings of a run in the window: data/settings.json, over it the user's settings file, over that
// the command line's assignments; and what the window's backends take from them.
#include <optional>
#include <ostream>

#include "app/WindowApp.h"
#include "backends/desktop/LocalAdNetwork.h"
#include "backends/desktop/LocalGameServices.h"
#include "backends/sdl/RendererChoice.h"
#include "config/Settings.h"

namespace app {

struct WindowSettings {
    config::Settings settings;
    config::Settings defaults; // data/settings.json alone

    desktop::LocalAdNetwork::Options ads;
    desktop::LocalGameServices::Options gameServices;
    sdl::RenderDriver driver = sdl::RenderDriver::Auto;
};

// None, with one line on err, when a file or an assignment is wrong.
std::optional<WindowSettings> LoadWindowSettings(const WindowOptions& options, std::ostream& err);

} // namespace app
