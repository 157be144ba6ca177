#pragma once
// The null provider of every kind of service, lent to the slots a backend left empty, so that game code
// always finds a service: a missing one is a logged no-op, never a crash.
#include <memory>

#include "platform/Services.h"

namespace engine {
class Engine;
}

namespace platform {

class NullPreferenceStore;
class NullWallClock;
class NullLocale;
class NullAds;
class NullGameServices;
class NullAnalytics;
class NullNotifications;
class NullLinkOpener;
class NullHttp;
class NullAttribution;

class NullServices {
public:
    // The providers log to the engine and post their answers to it.
    NullServices(engine::Engine& engine, Services& services);
    // Empties again the slots that still hold one of its providers.
    ~NullServices();
    NullServices(const NullServices&) = delete;
    NullServices& operator=(const NullServices&) = delete;

    // Puts a null provider in every empty slot; a provider is made the first time its slot is empty.
    void FillEmpty();

private:
    engine::Engine& engine_;
    Services& services_;
    std::unique_ptr<NullPreferenceStore> prefs_;
    std::unique_ptr<NullWallClock> wallClock_;
    std::unique_ptr<NullLocale> locale_;
    std::unique_ptr<NullAds> ads_;
    std::unique_ptr<NullGameServices> gameServices_;
    std::unique_ptr<NullAnalytics> analytics_;
    std::unique_ptr<NullNotifications> notifications_;
    std::unique_ptr<NullLinkOpener> links_;
    std::unique_ptr<NullHttp> http_;
    std::unique_ptr<NullAttribution> attribution_;
};

} // namespace platform
