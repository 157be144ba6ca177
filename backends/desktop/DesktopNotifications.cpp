#include "backends/desktop/DesktopNotifications.h"

#include <libnotify/notify.h>

#include <algorithm>

namespace desktop {

namespace {
constexpr const char* kIdKey = "tessarin-id";

int32_t IdOf(NotifyNotification* shown) {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(shown), kIdKey));
}
} // namespace

DesktopNotifications::DesktopNotifications(const platform::WallClock& clock, Options options, Log log,
                                           Post post)
    : clock_(clock), options_(std::move(options)), log_(std::move(log)), post_(std::move(post)) {}

DesktopNotifications::~DesktopNotifications() {
    // What is on the desktop stays there; only this process's hold on it goes.
    for (auto& [id, shown] : shown_) {
        g_signal_handlers_disconnect_by_data(shown, this);
        g_object_unref(shown);
    }
    for (NotifyNotification* shown : closed_)
        g_object_unref(shown);
    if (initialised_)
        notify_uninit();
}

void DesktopNotifications::RegisterChannel(const platform::NotificationChannel& channel) {
    std::erase_if(channels_, [&](const auto& known) { return known.id == channel.id; });
    channels_.push_back(channel);
}

void DesktopNotifications::Send(const platform::Notification& notification) {
    if (!options_.enabled) {
        log_("Notifications: reminders are switched off (reminders.enabled); notification " +
             std::to_string(notification.id) + " is not scheduled");
        return;
    }
    // One notification per id: a new one replaces what was waiting under it.
    std::erase_if(scheduled_, [&](const auto& waiting) { return waiting.id == notification.id; });
    scheduled_.push_back(notification);
}

void DesktopNotifications::CancelAll() {
    scheduled_.clear();
    while (!shown_.empty()) {
        NotifyNotification* shown = shown_.begin()->second;
        shown_.erase(shown_.begin());
        Withdraw(shown);
    }
}

void DesktopNotifications::Cancel(int32_t id) {
    std::erase_if(scheduled_, [&](const auto& waiting) { return waiting.id == id; });
    if (auto it = shown_.find(id); it != shown_.end()) {
        NotifyNotification* shown = it->second;
        shown_.erase(it);
        Withdraw(shown);
    }
}

void DesktopNotifications::Withdraw(NotifyNotification* shown) {
    g_signal_handlers_disconnect_by_data(shown, this);
    GError* error = nullptr;
    // Already gone from the desktop (the player closed it, the service went away): nothing to do.
    if (!notify_notification_close(shown, &error))
        g_error_free(error);
    g_object_unref(shown);
}

void DesktopNotifications::Poll() {
    if (initialised_) {
        // D-Bus signals (clicks, closes) wait on this thread's main context until dispatched here.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        for (NotifyNotification* shown : closed_)
            g_object_unref(shown);
        closed_.clear();
    }
    if (!background_ || scheduled_.empty())
        return;
    const platform::WallClock::TimePoint now = clock_.Now();
    std::vector<platform::Notification> due;
    for (auto it = scheduled_.begin(); it != scheduled_.end();) {
        if (it->fireTime > now) {
            ++it;
            continue;
        }
        due.push_back(*it);
        if (it->repeatIntervalSeconds && *it->repeatIntervalSeconds >= 1) {
            // Times missed while nobody polled are not shown one by one: the next is after now.
            const auto interval = std::chrono::seconds(*it->repeatIntervalSeconds);
            it->fireTime += ((now - it->fireTime) / interval + 1) * interval;
            ++it;
        } else {
            it = scheduled_.erase(it);
        }
    }
    for (const auto& notification : due)
        Show(notification);
}

bool DesktopNotifications::Connect() {
    if (!initialised_)
        initialised_ = notify_init(options_.appName.c_str());
    return initialised_;
}

std::string DesktopNotifications::IconFor(const std::string& name) const {
    for (const char* extension : {".svg", ".png"}) {
        std::error_code ec;
        std::filesystem::path file = options_.iconFolder / (name + extension);
        if (!options_.iconFolder.empty() && std::filesystem::is_regular_file(file, ec))
            return "file://" + std::filesystem::absolute(file, ec).string();
    }
    // An icon of the desktop's theme by that name, if it has one.
    return name;
}

void DesktopNotifications::Show(const platform::Notification& notification) {
    if (!Connect()) {
        if (!unavailableLogged_)
            log_("Notifications: the desktop notification library cannot start; reminders are not shown");
        unavailableLogged_ = true;
        return;
    }
    const std::string icon = IconFor(notification.smallIcon);
    NotifyNotification* shown = nullptr;
    if (auto it = shown_.find(notification.id); it != shown_.end()) {
        // The same id again (a repeat): the desktop replaces the one it shows.
        shown = it->second;
        notify_notification_update(shown, notification.title.c_str(), notification.text.c_str(),
                                   icon.c_str());
    } else {
        shown = notify_notification_new(notification.title.c_str(), notification.text.c_str(), icon.c_str());
        g_object_set_data(G_OBJECT(shown), kIdKey, GINT_TO_POINTER(notification.id));
        notify_notification_set_app_name(shown, options_.appName.c_str());
        notify_notification_add_action(shown, "default", "Open", &DesktopNotifications::OnAction, this,
                                       nullptr);
        g_signal_connect(shown, "closed", G_CALLBACK(&DesktopNotifications::OnClosed), this);
    }
    // The intent data goes with it, as the notification's own record of what it is for.
    notify_notification_set_hint(shown, "x-tessarin-intent",
                                 g_variant_new_string(notification.intentData.c_str()));
    GError* error = nullptr;
    if (!notify_notification_show(shown, &error)) {
        if (!unavailableLogged_)
            log_(std::string("Notifications: no desktop notification service answers (") +
                 (error ? error->message : "no reason given") + "); reminders are not shown");
        unavailableLogged_ = true;
        if (error)
            g_error_free(error);
        shown_.erase(notification.id);
        g_signal_handlers_disconnect_by_data(shown, this);
        g_object_unref(shown);
        return;
    }
    unavailableLogged_ = false;
    shown_[notification.id] = shown;
}

void DesktopNotifications::OnAction(NotifyNotification* shown, char* /*action*/, void* self) {
    auto& service = *static_cast<DesktopNotifications*>(self);
    const int32_t id = IdOf(shown);
    if (service.onActivated)
        service.onActivated();
    if (service.received_ && service.post_)
        service.post_([&service, id] {
            if (service.received_)
                service.received_(id);
        });
}

void DesktopNotifications::OnClosed(NotifyNotification* shown, void* self) {
    auto& service = *static_cast<DesktopNotifications*>(self);
    const int32_t id = IdOf(shown);
    if (auto it = service.shown_.find(id); it != service.shown_.end() && it->second == shown) {
        service.shown_.erase(it);
        g_signal_handlers_disconnect_by_data(shown, self);
        // Released after the signal is done with it.
        service.closed_.push_back(shown);
    }
}

} // namespace desktop
