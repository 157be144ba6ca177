#include "backends/desktop/DesktopNotifications.h"

#include <dbus/dbus.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

namespace desktop {

namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The server's signals only, whichever notifications they are about; those of other apps are told
// apart by id.
constexpr const char* kSignals =
    "type='signal',interface='org.freedesktop.Notifications',path='/org/freedesktop/Notifications'";
// The server picks how long a notification stays.
constexpr int32_t kServerDefaultTimeout = -1;

// libdbus answers an allocation it could not make with false, where C++ throws.
void Require(dbus_bool_t done) {
    if (!done)
        throw std::bad_alloc();
}

void AppendString(DBusMessageIter& into, const std::string& text) {
    const char* chars = text.c_str();
    Require(dbus_message_iter_append_basic(&into, DBUS_TYPE_STRING, &chars));
}

template <typename Value>
void AppendHint(DBusMessageIter& hints, const char* key, int type, const char* signature, Value value) {
    DBusMessageIter entry, variant;
    Require(dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry));
    Require(dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key));
    Require(dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant));
    Require(dbus_message_iter_append_basic(&variant, type, &value));
    Require(dbus_message_iter_close_container(&entry, &variant));
    Require(dbus_message_iter_close_container(&hints, &entry));
}

void Forget(DBusPendingCall*& answer) {
    if (!answer)
        return;
    dbus_pending_call_cancel(answer);
    dbus_pending_call_unref(answer);
    answer = nullptr;
}
} // namespace

struct SignalFilter {
    static DBusHandlerResult Run(DBusConnection* /*bus*/, DBusMessage* message, void* self) {
        return static_cast<DesktopNotifications*>(self)->OnSignal(message)
                   ? DBUS_HANDLER_RESULT_HANDLED
                   : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
};

DesktopNotifications::DesktopNotifications(const platform::WallClock& clock, Options options, Log log,
                                           Post post)
    : clock_(clock), options_(std::move(options)), log_(std::move(log)), post_(std::move(post)) {}

// What is on the desktop stays there; only this process's hold on it goes.
DesktopNotifications::~DesktopNotifications() {
    Disconnect();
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
    for (auto& [id, shown] : std::exchange(shown_, {}))
        Withdraw(std::move(shown));
}

void DesktopNotifications::Cancel(int32_t id) {
    std::erase_if(scheduled_, [&](const auto& waiting) { return waiting.id == id; });
    if (auto it = shown_.find(id); it != shown_.end()) {
        Shown shown = std::move(it->second);
        shown_.erase(it);
        Withdraw(std::move(shown));
    }
}

void DesktopNotifications::Withdraw(Shown shown) {
    shown.again.reset();
    if (shown.answer)
        withdrawn_.push_back(std::move(shown));
    else if (shown.serverId != 0)
        Close(shown.serverId);
}

void DesktopNotifications::Close(uint32_t serverId) {
    DBusMessage* call = dbus_message_new_method_call(kService, kPath, kInterface, "CloseNotification");
    if (!call)
        throw std::bad_alloc();
    // Already gone from the desktop (the player closed it, the server went away): nothing to hear.
    dbus_message_set_no_reply(call, TRUE);
    const bool built = dbus_message_append_args(call, DBUS_TYPE_UINT32, &serverId, DBUS_TYPE_INVALID);
    const bool sent = built && dbus_connection_send(bus_, call, nullptr);
    dbus_message_unref(call);
    Require(sent);
}

void DesktopNotifications::Poll() {
    if (bus_) {
        // Whatever has come in, without waiting for more; signals go to OnSignal.
        dbus_connection_read_write(bus_, 0);
        while (dbus_connection_dispatch(bus_) == DBUS_DISPATCH_DATA_REMAINS) {
        }
        HandleAnswers();
        if (!dbus_connection_get_is_connected(bus_))
            Disconnect();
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

bool DesktopNotifications::Answered(Shown& shown, std::string& problem) {
    // Without a main loop libdbus never times a call out itself.
    const bool completed = dbus_pending_call_get_completed(shown.answer);
    if (!completed && std::chrono::steady_clock::now() < shown.answerBy)
        return false;
    DBusMessage* reply = completed ? dbus_pending_call_steal_reply(shown.answer) : nullptr;
    Forget(shown.answer);
    if (!reply) {
        problem = "no answer in " + std::to_string(kAnswerTime.count()) + " seconds";
        shown.serverId = 0;
        return true;
    }
    DBusError error;
    dbus_error_init(&error);
    uint32_t serverId = 0;
    if (dbus_set_error_from_message(&error, reply) ||
        !dbus_message_get_args(reply, &error, DBUS_TYPE_UINT32, &serverId, DBUS_TYPE_INVALID)) {
        problem = error.message ? error.message : "no reason given";
        shown.serverId = 0;
    } else {
        shown.serverId = serverId;
        shown.server = dbus_message_get_sender(reply) ? dbus_message_get_sender(reply) : "";
    }
    dbus_error_free(&error);
    dbus_message_unref(reply);
    return true;
}

void DesktopNotifications::HandleAnswers() {
    std::string problem;
    for (auto it = withdrawn_.begin(); it != withdrawn_.end();) {
        if (!Answered(*it, problem)) {
            ++it;
            continue;
        }
        if (it->serverId != 0)
            Close(it->serverId);
        it = withdrawn_.erase(it);
    }
    std::vector<platform::Notification> again;
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (!it->second.answer || !Answered(it->second, problem)) {
            ++it;
            continue;
        }
        if (it->second.serverId == 0) {
            LogUnavailable(problem);
            it = shown_.erase(it);
            continue;
        }
        unavailableLogged_ = false;
        if (it->second.again)
            again.push_back(*std::exchange(it->second.again, std::nullopt));
        ++it;
    }
    for (const auto& notification : again)
        Show(notification);
}

void DesktopNotifications::LogUnavailable(const std::string& reason) {
    if (!unavailableLogged_)
        log_("Notifications: no desktop notification service answers (" + reason +
             "); reminders are not shown");
    unavailableLogged_ = true;
}

bool DesktopNotifications::Connect() {
    if (bus_)
        return true;
    DBusError error;
    dbus_error_init(&error);
    // A connection of its own, so closing it never takes one from SDL or anyone else in the process.
    bus_ = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!bus_) {
        LogUnavailable(error.message ? error.message : "no session bus");
        dbus_error_free(&error);
        return false;
    }
    // The bus going away ends the reminders, not the game.
    dbus_connection_set_exit_on_disconnect(bus_, FALSE);
    Require(dbus_connection_add_filter(bus_, &SignalFilter::Run, this, nullptr));
    // Not waited for: the bus takes it before the first Notify, which goes after it.
    dbus_bus_add_match(bus_, kSignals, nullptr);
    return true;
}

void DesktopNotifications::Disconnect() {
    for (auto& [id, shown] : shown_)
        Forget(shown.answer);
    shown_.clear();
    for (Shown& shown : withdrawn_)
        Forget(shown.answer);
    withdrawn_.clear();
    if (!bus_)
        return;
    dbus_connection_remove_filter(bus_, &SignalFilter::Run, this);
    // A CloseNotification sent just before goes out.
    if (dbus_connection_get_is_connected(bus_))
        dbus_connection_flush(bus_);
    dbus_connection_close(bus_);
    dbus_connection_unref(bus_);
    bus_ = nullptr;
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
    if (!Connect())
        return;
    Shown& shown = shown_[notification.id];
    if (shown.answer) {
        shown.again = notification;
        return;
    }
    DBusMessage* call = dbus_message_new_method_call(kService, kPath, kInterface, "Notify");
    if (!call)
        throw std::bad_alloc();
    DBusMessageIter args, actions, hints;
    dbus_message_iter_init_append(call, &args);
    AppendString(args, options_.appName);
    // The same id again (a repeat): the desktop replaces the one it shows.
    Require(dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &shown.serverId));
    AppendString(args, IconFor(notification.smallIcon));
    AppendString(args, notification.title);
    AppendString(args, notification.text);
    Require(dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions));
    AppendString(actions, "default");
    AppendString(actions, "Open");
    Require(dbus_message_iter_close_container(&args, &actions));
    Require(dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints));
    // The intent data goes with it, as the notification's own record of what it is for.
    AppendHint(hints, "x-tessarin-intent", DBUS_TYPE_STRING, "s", notification.intentData.c_str());
    AppendHint(hints, "sender-pid", DBUS_TYPE_INT64, "x", static_cast<dbus_int64_t>(getpid()));
    Require(dbus_message_iter_close_container(&args, &hints));
    Require(dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &kServerDefaultTimeout));

    DBusPendingCall* answer = nullptr;
    const bool sent = dbus_connection_send_with_reply(
        bus_, call, &answer, static_cast<int>(std::chrono::milliseconds(kAnswerTime).count()));
    dbus_message_unref(call);
    Require(sent);
    if (!answer) {
        // The bus went away since the last frame.
        LogUnavailable("the session bus is disconnected");
        shown_.erase(notification.id);
        return;
    }
    shown.answer = answer;
    shown.answerBy = std::chrono::steady_clock::now() + kAnswerTime;
}

bool DesktopNotifications::OnSignal(DBusMessage* message) {
    const bool action = dbus_message_is_signal(message, kInterface, "ActionInvoked");
    const bool closed = dbus_message_is_signal(message, kInterface, "NotificationClosed");
    if ((!action && !closed) || !dbus_message_has_path(message, kPath) || !dbus_message_get_sender(message))
        return false;
    // An answer read in the same go as this signal is taken first, so a click right after the
    // notification shows is known as ours.
    HandleAnswers();
    uint32_t serverId = 0, reason = 0;
    const char* key = nullptr;
    const bool read = action ? dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &serverId,
                                                     DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID)
                             : dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &serverId,
                                                     DBUS_TYPE_UINT32, &reason, DBUS_TYPE_INVALID);
    const std::string sender = dbus_message_get_sender(message);
    // Another app's notification, or a signal from someone who is not the server that showed ours.
    auto ours = std::find_if(shown_.begin(), shown_.end(), [&](const auto& entry) {
        return serverId != 0 && entry.second.serverId == serverId && entry.second.server == sender;
    });
    if (!read || ours == shown_.end())
        return false;
    const int32_t id = ours->first;
    if (action) {
        // The one action it was given.
        if (std::string_view(key) != "default")
            return true;
        if (onActivated)
            onActivated();
        if (received_ && post_)
            post_([this, id] {
                if (received_)
                    received_(id);
            });
    } else if (ours->second.answer) {
        // A replacement is on its way, which the server will give a new id.
        ours->second.serverId = 0;
    } else {
        shown_.erase(ours);
    }
    return true;
}

} // namespace desktop
