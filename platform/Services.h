#pragma once

namespace platform {

class PreferenceStore;
class WallClock;
class Locale;
class Ads;
class GameServices;
class Analytics;
class Notifications;
class LinkOpener;
class Http;
class Attribution;

// Every service outside the game code, as the app chose them for this run (desktop, headless or a
// test's). The app sets the ones it has a provider for; the game session puts a null provider
// (platform/NullServices.h) in every slot left empty before any game code runs, so game code never
// finds one empty.
struct Services {
    PreferenceStore* prefs = nullptr;
    WallClock* wallClock = nullptr;
    Locale* locale = nullptr;
    Ads* ads = nullptr;
    GameServices* gameServices = nullptr;
    Analytics* analytics = nullptr;
    Notifications* notifications = nullptr;
    LinkOpener* links = nullptr;
    Http* http = nullptr;
    Attribution* attribution = nullptr;
};

} // namespace platform
