#pragma once
// Local notifications on a desktop, shown by the running game through the desktop's notification
// server (org.freedesktop.Notifications on the session D-Bus, spoken with libdbus). It keeps what is
// scheduled and, polled from the frame loop, shows each one when its fire time comes on the wall clock
// while the game is in the background (paused or minimised); the game's own clocks play no part, so a
// reminder is on time however the frames are stepped. A click on one raises the window and reaches the
// game as a notification received by the running app. No thread of its own and no wait in a frame:
// the server's answers and signals are read and handled inside Poll, on the thread that polls.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Notifications.h"

struct DBusConnection;
struct DBusMessage;
struct DBusPendingCall;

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
    // Once a frame: handles the notification server's answers and signals, then shows what has fallen
    // due.
    void Poll();
    // Called when the player clicks a notification, before the game hears of it: bring the window to
    // the front.
    std::function<void()> onActivated;

    size_t ScheduledCount() const { return scheduled_.size(); }
    size_t ShownCount() const { return shown_.size(); }

private:
    // How long the server may take to answer a Notify before reminders count as not shown, as long
    // as D-Bus itself waits by default.
    static constexpr std::chrono::seconds kAnswerTime{25};

    // One notification on the desktop. The server names it by its own id, and only signals from the
    // server that gave that id (its unique bus name) speak of it. While a Notify waits for its answer,
    // the id is not known yet.
    struct Shown {
        uint32_t serverId = 0;
        std::string server;
        DBusPendingCall* answer = nullptr;
        std::chrono::steady_clock::time_point answerBy;
        // A repeat that fell due while the answer was awaited, shown in place once the id is known.
        std::optional<platform::Notification> again;
    };

    // The connection's filter, which hands the server's signals to OnSignal.
    friend struct SignalFilter;
    bool OnSignal(DBusMessage* message);
    bool Connect();
    void Disconnect();
    void Show(const platform::Notification& notification);
    void Withdraw(Shown shown);
    void Close(uint32_t serverId);
    // Whether Notify's answer came (or was awaited too long); then its id is taken, or zero with the
    // problem.
    bool Answered(Shown& shown, std::string& problem);
    void HandleAnswers();
    void LogUnavailable(const std::string& reason);
    std::string IconFor(const std::string& name) const;

    const platform::WallClock& clock_;
    Options options_;
    Log log_;
    Post post_;
    Received received_;
    std::vector<platform::NotificationChannel> channels_;
    std::vector<platform::Notification> scheduled_;
    std::map<int32_t, Shown> shown_; // by the game's id
    // Withdrawn while their Notify was still unanswered: closed when the server says which id it gave.
    std::vector<Shown> withdrawn_;
    DBusConnection* bus_ = nullptr;
    bool background_ = false;
    bool unavailableLogged_ = false;
};

} // namespace desktop
