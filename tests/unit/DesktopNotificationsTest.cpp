// The desktop notification service against a real session D-Bus started here, with a small
// notification server on it (in this process, on its own thread and connection), so what libnotify
// sends is what a desktop would receive.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/DesktopNotifications.h"
#include "backends/headless/ScriptedWallClock.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using desktop::DesktopNotifications;

// How long a test waits to see that nothing more comes over the bus.
constexpr std::chrono::milliseconds kQuiet{300};

constexpr const char* kInterface = R"(<node>
  <interface name='org.freedesktop.Notifications'>
    <method name='Notify'>
      <arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>
      <arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>
      <arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/>
    </method>
    <method name='CloseNotification'><arg type='u' direction='in'/></method>
    <method name='GetCapabilities'><arg type='as' direction='out'/></method>
    <method name='GetServerInformation'>
      <arg type='s' direction='out'/><arg type='s' direction='out'/><arg type='s' direction='out'/>
      <arg type='s' direction='out'/>
    </method>
    <signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>
    <signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>
  </interface>
</node>)";

// What a desktop's notification server would be asked, recorded; a click is sent as a server sends it.
class NotificationServer {
public:
    struct Call {
        std::string method; // "Notify" or "CloseNotification"
        uint32_t id = 0;    // the server's id: given back by Notify, asked for by CloseNotification
        uint32_t replaces = 0;
        std::string summary, body, icon, intent;
        std::vector<std::string> actions;
    };

    explicit NotificationServer(const std::string& address) : context_(g_main_context_new()) {
        std::promise<std::string> ready;
        auto started = ready.get_future();
        thread_ = std::thread([this, address, &ready] { Run(address, ready); });
        std::string problem = started.get();
        if (!problem.empty())
            throw std::runtime_error(problem);
    }
    ~NotificationServer() {
        g_main_context_invoke(
            context_,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_);
        thread_.join();
        g_main_context_unref(context_);
    }

    std::vector<Call> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<Call> Shown() {
        std::vector<Call> shown;
        for (const Call& call : Calls())
            if (call.method == "Notify")
                shown.push_back(call);
        return shown;
    }
    // The player clicks the notification: the server reports the default action, then closes it.
    void Click(uint32_t id) {
        g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/Notifications",
                                      "org.freedesktop.Notifications", "ActionInvoked",
                                      g_variant_new("(us)", id, "default"), nullptr);
        Closed(id, 2);
    }

private:
    void Run(const std::string& address, std::promise<std::string>& ready) {
        g_main_context_push_thread_default(context_);
        loop_ = g_main_loop_new(context_, FALSE);
        GError* error = nullptr;
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        std::string problem;
        if (!connection_) {
            problem = std::string("cannot connect the test server: ") + error->message;
        } else {
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
            static const GDBusInterfaceVTable vtable = {&NotificationServer::Method, nullptr, nullptr, {}};
            g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications",
                                              node->interfaces[0], &vtable, this, nullptr, nullptr);
            g_dbus_node_info_unref(node);
            GVariant* owned = g_dbus_connection_call_sync(
                connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
            if (!owned)
                problem = std::string("the test server cannot own its name: ") + error->message;
            else
                g_variant_unref(owned);
        }
        if (error)
            g_error_free(error);
        ready.set_value(problem);
        if (problem.empty())
            g_main_loop_run(loop_);
        if (connection_) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        g_main_loop_unref(loop_);
        g_main_context_pop_thread_default(context_);
    }

    void Closed(uint32_t id, uint32_t reason) {
        g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/Notifications",
                                      "org.freedesktop.Notifications", "NotificationClosed",
                                      g_variant_new("(uu)", id, reason), nullptr);
    }

    static void Method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
        auto& server = *static_cast<NotificationServer*>(self);
        const std::string name = method;
        if (name == "GetCapabilities") {
            const gchar* caps[] = {"actions", "body", nullptr};
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(ssss)", "test", "tessarin", "1", "1.2"));
        } else if (name == "CloseNotification") {
            Call call;
            call.method = name;
            g_variant_get(parameters, "(u)", &call.id);
            server.Record(call);
            server.Closed(call.id, 3);
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else {
            Call call;
            call.method = name;
            const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
            const gchar** actions = nullptr;
            GVariant* hints = nullptr;
            gint32 timeout = 0;
            g_variant_get(parameters, "(&su&s&s&s^a&s@a{sv}i)", &app, &call.replaces, &icon, &summary, &body,
                          &actions, &hints, &timeout);
            call.icon = icon;
            call.summary = summary;
            call.body = body;
            for (const gchar** a = actions; a && *a; ++a)
                call.actions.emplace_back(*a);
            const gchar* intent = nullptr;
            if (g_variant_lookup(hints, "x-tessarin-intent", "&s", &intent))
                call.intent = intent;
            g_free(actions);
            g_variant_unref(hints);
            {
                std::lock_guard lock(server.mutex_);
                call.id = call.replaces ? call.replaces : server.next_++;
                server.calls_.push_back(call);
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", call.id));
        }
    }
    void Record(const Call& call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }

    GMainContext* context_;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Call> calls_;
    uint32_t next_ = 1;
};

// One private session bus for the test process: libnotify keeps its connection for the whole process.
class DesktopNotificationsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<test_support::TempFolder>("tessarin-dbus");
        const auto config = folder_->Path() / "session.conf";
        // A bus of its own with no service activation, so no real notification server is started on it.
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir="
                              << folder_->Path().string()
                              << "</listen><auth>EXTERNAL</auth><policy context='default'>"
                                 "<allow send_destination='*' eavesdrop='true'/><allow eavesdrop='true'/>"
                                 "<allow own='*'/></policy></busconfig>\n";
        const std::string command =
            "dbus-daemon --config-file=" + config.string() + " --fork --print-address=1 --print-pid=1 2>&1";
        FILE* out = popen(command.c_str(), "r");
        char line[512] = {};
        std::string address, pid;
        if (out && std::fgets(line, sizeof line, out))
            address = line;
        if (out && std::fgets(line, sizeof line, out))
            pid = line;
        if (out)
            pclose(out);
        while (!address.empty() && (address.back() == '\n'))
            address.pop_back();
        if (address.rfind("unix:", 0) != 0 || pid.empty()) {
            problem_ = "no D-Bus session daemon could be started (dbus-daemon: " +
                       (address.empty() ? std::string("not found") : address) + ")";
            return;
        }
        daemonPid_ = std::stoi(pid);
        address_ = address;
        bus_ = std::make_unique<test_support::ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", address_);
    }
    static void TearDownTestSuite() {
        bus_.reset();
        if (daemonPid_ > 0)
            kill(daemonPid_, SIGTERM);
        daemonPid_ = 0;
        folder_.reset();
    }
    void SetUp() override {
        if (!problem_.empty())
            GTEST_SKIP() << problem_;
        clock_.Set(std::chrono::system_clock::from_time_t(1'800'000'000));
    }

    std::unique_ptr<DesktopNotifications> MakeService(bool enabled = true) {
        DesktopNotifications::Options options{enabled, "Tessarin", TESSARIN_DATA "/art"};
        auto service = std::make_unique<DesktopNotifications>(
            clock_, options, [this](const std::string& line) { log_.push_back(line); },
            [this](std::function<void()> event) { posted_.push_back(std::move(event)); });
        service->OnReceived([this](int32_t id) { received_.push_back(id); });
        service->onActivated = [this] { ++activated_; };
        return service;
    }
    platform::Notification Reminder(int32_t id, double secondsAhead) {
        platform::Notification n;
        n.id = id;
        n.title = "Hey Master!";
        n.text = "Collect Your Reward!";
        n.smallIcon = "iconpush";
        n.channel = "Main";
        n.intentData = "DailyGift";
        n.fireTime = clock_.Now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                        std::chrono::duration<double>(secondsAhead));
        return n;
    }
    // Polls as the frame loop does until the condition holds or the time (real time) has passed.
    static bool PollUntil(DesktopNotifications& service, const std::function<bool()>& done,
                          std::chrono::milliseconds within = std::chrono::seconds(2)) {
        const auto end = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < end) {
            service.Poll();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void DeliverPosted() {
        for (auto& event : std::exchange(posted_, {}))
            event();
    }

    static inline std::unique_ptr<test_support::TempFolder> folder_;
    static inline std::unique_ptr<test_support::ScopedEnv> bus_;
    static inline std::string address_, problem_;
    static inline int daemonPid_ = 0;

    headless::ScriptedWallClock clock_;
    std::vector<std::string> log_;
    std::vector<std::function<void()>> posted_;
    std::vector<int32_t> received_;
    int activated_ = 0;
};

TEST_F(DesktopNotificationsTest, ShowsOnTheWallClockOnlyInTheBackgroundAndAClickReachesTheGame) {
    NotificationServer server(address_);
    auto service = MakeService();
    service->Send(Reminder(1, 60));

    // Due in the foreground: it waits; the game's frames play no part, only the wall clock.
    clock_.Advance(59.5);
    service->SetInBackground(true);
    service->Poll();
    clock_.Advance(1);
    service->SetInBackground(false);
    service->Poll();
    EXPECT_TRUE(server.Shown().empty());
    EXPECT_EQ(service->ScheduledCount(), 1u);

    service->SetInBackground(true);
    ASSERT_TRUE(PollUntil(*service, [&] { return service->ShownCount() == 1; }));
    std::vector<NotificationServer::Call> shown = server.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].summary, "Hey Master!");
    EXPECT_EQ(shown[0].body, "Collect Your Reward!");
    EXPECT_EQ(shown[0].intent, "DailyGift");
    EXPECT_EQ(shown[0].icon.rfind("file://", 0), 0u) << shown[0].icon;
    EXPECT_NE(shown[0].icon.find("iconpush.svg"), std::string::npos) << shown[0].icon;
    EXPECT_NE(std::find(shown[0].actions.begin(), shown[0].actions.end(), "default"), shown[0].actions.end());
    EXPECT_EQ(service->ScheduledCount(), 0u);

    // The click raises the window and reaches the game on its next frame, with the game's id.
    server.Click(shown[0].id);
    ASSERT_TRUE(PollUntil(*service, [&] { return !posted_.empty() && service->ShownCount() == 0; }));
    EXPECT_EQ(activated_, 1);
    EXPECT_TRUE(received_.empty());
    DeliverPosted();
    EXPECT_EQ(received_, std::vector<int32_t>{1});
    EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(DesktopNotificationsTest, CancellingWithdrawsScheduledAndShownOnes) {
    NotificationServer server(address_);
    auto service = MakeService();
    service->SetInBackground(true);
    service->Send(Reminder(1, 1));
    service->Send(Reminder(2, 5));
    service->Send(Reminder(0, 1));
    clock_.Advance(2);
    ASSERT_TRUE(PollUntil(*service, [&] { return service->ShownCount() == 2; }));
    const uint32_t shownAsOne = server.Shown()[0].id, shownAsZero = server.Shown()[1].id;

    // One by id: the shown one is closed on the desktop.
    service->Cancel(0);
    ASSERT_TRUE(PollUntil(*service, [&] { return server.Calls().size() == 3; }));
    EXPECT_EQ(server.Calls()[2].method, "CloseNotification");
    EXPECT_EQ(server.Calls()[2].id, shownAsZero);

    // All: the shown one is closed, the waiting one never comes.
    service->CancelAll();
    EXPECT_EQ(service->ScheduledCount(), 0u);
    EXPECT_EQ(service->ShownCount(), 0u);
    clock_.Advance(10);
    PollUntil(
        *service, [] { return false; }, kQuiet);
    std::vector<NotificationServer::Call> calls = server.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[3].method, "CloseNotification");
    EXPECT_EQ(calls[3].id, shownAsOne);
    EXPECT_TRUE(log_.empty());
}

TEST_F(DesktopNotificationsTest, ARepeatReplacesItsShownNotificationAndASendReplacesTheWaitingOne) {
    NotificationServer server(address_);
    auto service = MakeService();
    service->SetInBackground(true);
    platform::Notification repeating = Reminder(2, 10);
    repeating.repeatIntervalSeconds = 30;
    service->Send(repeating);
    // Sent again under the same id: only the newer one is kept.
    service->Send(Reminder(2, 20));
    service->Send(repeating);
    clock_.Advance(10);
    ASSERT_TRUE(PollUntil(*service, [&] { return server.Shown().size() == 1; }));
    EXPECT_EQ(service->ScheduledCount(), 1u);

    // A hundred seconds unpolled (due at 40, 70 and 100): one showing, not three, and the next stays
    // on the interval, at 130.
    clock_.Advance(100);
    ASSERT_TRUE(PollUntil(*service, [&] { return server.Shown().size() == 2; }));
    EXPECT_EQ(server.Shown()[1].replaces, server.Shown()[0].id);
    clock_.Advance(19);
    PollUntil(
        *service, [&] { return server.Shown().size() > 2; }, kQuiet);
    EXPECT_EQ(server.Shown().size(), 2u);
    clock_.Advance(1);
    ASSERT_TRUE(PollUntil(*service, [&] { return server.Shown().size() == 3; }));
}

TEST_F(DesktopNotificationsTest, NoServerGivesOneLineAndTheServiceGoesOn) {
    auto service = MakeService();
    service->SetInBackground(true);
    service->Send(Reminder(1, 1));
    service->Send(Reminder(2, 2));
    clock_.Advance(1);
    service->Poll();
    clock_.Advance(1);
    service->Poll();
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("no desktop notification service answers"), std::string::npos) << log_[0];
    EXPECT_EQ(service->ShownCount(), 0u);
    service->CancelAll();

    // A server that comes later is used.
    NotificationServer server(address_);
    service->Send(Reminder(1, 1));
    clock_.Advance(1);
    ASSERT_TRUE(PollUntil(*service, [&] { return server.Shown().size() == 1; }));
    EXPECT_EQ(log_.size(), 1u);
}

TEST_F(DesktopNotificationsTest, SwitchedOffNothingIsScheduled) {
    NotificationServer server(address_);
    auto service = MakeService(false);
    service->SetInBackground(true);
    service->Send(Reminder(1, 1));
    clock_.Advance(5);
    PollUntil(
        *service, [] { return false; }, kQuiet);
    EXPECT_TRUE(server.Calls().empty());
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("reminders.enabled"), std::string::npos);
}

} // namespace
