#pragma once

namespace platform {

class PreferenceStore;
class WallClock;
class Locale;

// Every service outside the game code, as the app chose them for this run (desktop, headless or a
// test's). The app fills every member; a service it has no real provider for gets a logged no-op.
struct Services {
    PreferenceStore* prefs = nullptr;
    WallClock* wallClock = nullptr;
    Locale* locale = nullptr;
};

} // namespace platform
