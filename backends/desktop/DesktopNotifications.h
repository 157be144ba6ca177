#pragma once
// Local notifications on a desktop, shown over D-Bus (libnotify) by the running game. It keeps what is
// scheduled and, polled from the frame loop, shows each one when its fire time comes on the wall clock
// while the game is in the background (paused or minimised); the game's own clocks play no part, so a
// reminder is on time however the frames are stepped. A click on one raises the window and reaches the
// game as a notification received by the running app. No thread of its own: D-Bus replies and signals
// are handled inside Poll, on the thread that polls.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Notifications.h"

using NotifyNotification = struct _NotifyNotification;

namespace desktop {

class DesktopNotifications : public platform::Notifications {
public:
    using Log = std::function<void(const std::string&)>;
    // Hands work to the main thread's next frame (the engine's outside events).
    using Post = std::function<void(std::function<void()>)>;

    struct Options {
        bool enabled = true; // the player's reminders switch
        std::string appName = "Tessarin";
        // Where a notification's small icon is found, as NAME.svg or NAME.png.
        std::filesystem::path iconFolder;
    };

    DesktopNotifications(const platform::WallClock& clock, Options options, Log log, Post post);
    ~DesktopNotifications() override;
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    void RegisterChannel(const platform::NotificationChannel& channel) override;
    void OnReceived(Received handler) override { received_ = std::move(handler); }
    // A desktop cannot open the game from a notification once it has quit.
    std::optional<int32_t> LaunchNotification() const override { return std::nullopt; }
    void Send(const platform::Notification& notification) override;
    void CancelAll() override;
    void Cancel(int32_t id) override;

    // The window is hidden or minimised, or the game lost the focus (true); or back in front.
    void SetInBackground(bool background) { background_ = background; }
    // Once a frame: handles the notification service's signals, then shows what has fallen due.
    void Poll();
    // Called when the player clicks a notification, before the game hears of it: bring the window to
    // the front.
    std::function<void()> onActivated;

    size_t ScheduledCount() const { return scheduled_.size(); }
    size_t ShownCount() const { return shown_.size(); }

private:
    static void OnAction(NotifyNotification* shown, char* action, void* self);
    static void OnClosed(NotifyNotification* shown, void* self);
    void Show(const platform::Notification& notification);
    void Withdraw(NotifyNotification* shown);
    std::string IconFor(const std::string& name) const;
    bool Connect();

    const platform::WallClock& clock_;
    Options options_;
    Log log_;
    Post post_;
    Received received_;
    std::vector<platform::NotificationChannel> channels_;
    std::vector<platform::Notification> scheduled_;
    std::map<int32_t, NotifyNotification*> shown_; // by the game's id
    std::vector<NotifyNotification*> closed_;      // closed by the player or the server, released in Poll
    bool background_ = false;
    bool initialised_ = false;
    bool unavailableLogged_ = false;
};

} // namespace desktop
