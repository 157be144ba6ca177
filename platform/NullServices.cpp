/*
 * Fills the empty slots of a Services table with providers owned here, and clears them again on
 * destruction. The slots are plain pointers, and the table is held by reference, so it must
 * outlive this object. FillEmpty and the destructor go through the same pairs of slot and owner: a
 * new kind of service needs a line in both.
 */
#include "platform/NullServices.h"

#include "platform/NullAds.h"
#include "platform/NullAnalytics.h"
#include "platform/NullAttribution.h"
#include "platform/NullGameServices.h"
#include "platform/NullHttp.h"
#include "platform/NullLinkOpener.h"
#include "platform/NullLocale.h"
#include "platform/NullNotifications.h"
#include "platform/NullPreferenceStore.h"
#include "platform/NullWallClock.h"

namespace platform {

namespace {
template <class Null, class Service>
void Lend(engine::Engine& engine, Service*& slot, std::unique_ptr<Null>& provider) {
    if (slot)
        return;
    // A provider made earlier is lent again if its slot has been emptied since, so it keeps its
    // state, such as preferences set in this run.
    if (!provider)
        provider = std::make_unique<Null>(engine);
    slot = provider.get();
}

template <class Null, class Service> void TakeBack(Service*& slot, const std::unique_ptr<Null>& provider) {
    // A slot that has since been given another provider does not match and keeps it.
    if (provider && slot == provider.get())
        slot = nullptr;
}
} // namespace

NullServices::NullServices(engine::Engine& engine, Services& services)
    : engine_(engine), services_(services) {}

NullServices::~NullServices() {
    // The body runs before the members are destroyed, so the slots are cleared while the providers
    // still exist.
    TakeBack(services_.prefs, prefs_);
    TakeBack(services_.wallClock, wallClock_);
    TakeBack(services_.locale, locale_);
    TakeBack(services_.ads, ads_);
    TakeBack(services_.gameServices, gameServices_);
    TakeBack(services_.analytics, analytics_);
    TakeBack(services_.notifications, notifications_);
    TakeBack(services_.links, links_);
    TakeBack(services_.http, http_);
    TakeBack(services_.attribution, attribution_);
}

void NullServices::FillEmpty() {
    Lend(engine_, services_.prefs, prefs_);
    Lend(engine_, services_.wallClock, wallClock_);
    Lend(engine_, services_.locale, locale_);
    Lend(engine_, services_.ads, ads_);
    Lend(engine_, services_.gameServices, gameServices_);
    Lend(engine_, services_.analytics, analytics_);
    Lend(engine_, services_.notifications, notifications_);
    Lend(engine_, services_.links, links_);
    Lend(engine_, services_.http, http_);
    Lend(engine_, services_.attribution, attribution_);
}

} // namespace platform
