// The desktop notification service against a real session D-Bus started here, with a small
// notification server on it (in this process, on a connection of its own, pumped by the test between
// the service's polls), so what the service sends is what a desktop's server would receive.
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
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
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

std::string Read(DBusMessageIter& it) {
    switch (dbus_message_iter_get_arg_type(&it)) {
    case DBUS_TYPE_STRING: {
        const char* text = nullptr;
        dbus_message_iter_get_basic(&it, &text);
        return text;
    }
    case DBUS_TYPE_INT64: {
        dbus_int64_t number = 0;
        dbus_message_iter_get_basic(&it, &number);
        return "int64 " + std::to_string(number);
    }
    default:
        return "type " + std::string(1, static_cast<char>(dbus_message_iter_get_arg_type(&it)));
    }
}

// A desktop's notification server, as far as the game speaks to one: what it is asked is recorded,
// and it sends the signals a server sends. Without the name it is just another client on the bus.
class NotificationServer {
public:
    struct Call {
        std::string method; // "Notify" or "CloseNotification"
        uint32_t id = 0;    // the server's id: given back by Notify, asked for by CloseNotification
        std::string app;
        uint32_t replaces = 0;
        std::string icon, summary, body;
        std::vector<std::string> actions;
        std::map<std::string, std::string> hints; // numbers written as "int64 N"
        int32_t timeout = 0;
    };

    NotificationServer(const std::string& address, bool ownsTheName) {
        DBusError error;
        dbus_error_init(&error);
        bus_ = dbus_connection_open_private(address.c_str(), &error);
        if (bus_ && dbus_bus_register(bus_, &error) && ownsTheName)
            dbus_bus_request_name(bus_, "org.freedesktop.Notifications",
                                  DBUS_NAME_FLAG_ALLOW_REPLACEMENT | DBUS_NAME_FLAG_REPLACE_EXISTING |
                                      DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                  &error);
        std::string problem = dbus_error_is_set(&error) ? error.message : "";
        dbus_error_free(&error);
        if (!problem.empty())
            throw std::runtime_error("the test server cannot start: " + problem);
        dbus_connection_set_exit_on_disconnect(bus_, FALSE);
    }
    ~NotificationServer() {
        for (auto& [held, id] : held_)
            dbus_message_unref(held);
        dbus_connection_close(bus_);
        dbus_connection_unref(bus_);
    }
    NotificationServer(const NotificationServer&) = delete;
    NotificationServer& operator=(const NotificationServer&) = delete;

    // Takes what has come and answers it, unless answers are held.
    void Pump() {
        dbus_connection_read_write(bus_, 0);
        while (DBusMessage* message = dbus_connection_pop_message(bus_)) {
            if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL)
                Handle(message);
            dbus_message_unref(message);
        }
        if (!holding)
            for (auto& [held, id] : std::exchange(held_, {})) {
                Reply(held, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
                dbus_message_unref(held);
            }
        dbus_connection_flush(bus_);
    }
    // Notify calls are recorded but not answered while this holds.
    bool holding = false;

    const std::vector<Call>& Calls() const { return calls_; }
    std::vector<Call> Shown() const {
        std::vector<Call> shown;
        for (const Call& call : calls_)
            if (call.method == "Notify")
                shown.push_back(call);
        return shown;
    }
    void ActionInvoked(uint32_t id, const char* key) {
        Emit("ActionInvoked", DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID);
    }
    void NotificationClosed(uint32_t id, uint32_t reason) {
        Emit("NotificationClosed", DBUS_TYPE_UINT32, &id, DBUS_TYPE_UINT32, &reason, DBUS_TYPE_INVALID);
    }
    // The player clicks the notification: a server reports the default action, then closes it.
    void Click(uint32_t id) {
        ActionInvoked(id, "default");
        NotificationClosed(id, 2);
    }

private:
    template <typename... Args> void Emit(const char* member, Args... args) {
        DBusMessage* signal = dbus_message_new_signal(kPath, kInterface, member);
        dbus_message_append_args(signal, args...);
        dbus_connection_send(bus_, signal, nullptr);
        dbus_message_unref(signal);
        dbus_connection_flush(bus_);
    }

    void Handle(DBusMessage* message) {
        Call call;
        call.method = dbus_message_get_member(message);
        if (call.method == "CloseNotification") {
            dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &call.id, DBUS_TYPE_INVALID);
            calls_.push_back(call);
            NotificationClosed(call.id, 3);
            if (!dbus_message_get_no_reply(message))
                Reply(message, DBUS_TYPE_INVALID);
            return;
        }
        ASSERT_EQ(call.method, "Notify");
        ASSERT_TRUE(dbus_message_has_signature(message, "susssasa{sv}i"));
        DBusMessageIter it, inner;
        dbus_message_iter_init(message, &it);
        call.app = Read(it);
        dbus_message_iter_next(&it);
        dbus_message_iter_get_basic(&it, &call.replaces);
        dbus_message_iter_next(&it);
        call.icon = Read(it);
        dbus_message_iter_next(&it);
        call.summary = Read(it);
        dbus_message_iter_next(&it);
        call.body = Read(it);
        dbus_message_iter_next(&it);
        for (dbus_message_iter_recurse(&it, &inner);
             dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_INVALID; dbus_message_iter_next(&inner))
            call.actions.push_back(Read(inner));
        dbus_message_iter_next(&it);
        for (dbus_message_iter_recurse(&it, &inner);
             dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_INVALID; dbus_message_iter_next(&inner)) {
            DBusMessageIter entry, value;
            dbus_message_iter_recurse(&inner, &entry);
            const std::string key = Read(entry);
            dbus_message_iter_next(&entry);
            dbus_message_iter_recurse(&entry, &value);
            call.hints[key] = Read(value);
        }
        dbus_message_iter_next(&it);
        dbus_message_iter_get_basic(&it, &call.timeout);
        call.id = call.replaces ? call.replaces : next_++;
        calls_.push_back(call);
        held_.emplace_back(dbus_message_ref(message), call.id);
    }
    template <typename... Args> void Reply(DBusMessage* call, Args... args) {
        DBusMessage* reply = dbus_message_new_method_return(call);
        dbus_message_append_args(reply, args...);
        dbus_connection_send(bus_, reply, nullptr);
        dbus_message_unref(reply);
    }
    DBusConnection* bus_ = nullptr;
    std::vector<Call> calls_;
    std::vector<std::pair<DBusMessage*, uint32_t>> held_; // Notify calls and the ids they will get
    uint32_t next_ = 1;
};

// One private session bus for the test process, with no notification server but the tests' own.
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
    void TearDown() override { servers_.clear(); }

    NotificationServer& StartServer(bool ownsTheName = true) {
        servers_.push_back(std::make_unique<NotificationServer>(address_, ownsTheName));
        return *servers_.back();
    }
    // Polls as the frame loop does until the condition holds or the time (real time) has passed; the
    // servers take and answer what came in between.
    bool PollUntil(DesktopNotifications& service, const std::function<bool()>& done,
                   std::chrono::milliseconds within = std::chrono::seconds(2)) {
        const auto end = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < end) {
            for (auto& server : servers_)
                server->Pump();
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

    std::vector<std::unique_ptr<NotificationServer>> servers_;
    headless::ScriptedWallClock clock_;
    std::vector<std::string> log_;
    std::vector<std::function<void()>> posted_;
    std::vector<int32_t> received_;
    int activated_ = 0;
};

TEST_F(DesktopNotificationsTest, ShowsOnTheWallClockOnlyInTheBackgroundAndAClickReachesTheGame) {
    NotificationServer& server = StartServer();
    auto service = MakeService();
    service->Send(Reminder(1, 60));

    // Due in the foreground: it waits; the game's frames play no part, only the wall clock.
    clock_.Advance(59.5);
    service->SetInBackground(true);
    service->Poll();
    clock_.Advance(1);
    service->SetInBackground(false);
    PollUntil(
        *service, [&] { return !server.Calls().empty(); }, kQuiet);
    EXPECT_TRUE(server.Shown().empty());
    EXPECT_EQ(service->ScheduledCount(), 1u);

    service->SetInBackground(true);
    ASSERT_TRUE(PollUntil(*service, [&] { return service->ShownCount() == 1 && !server.Shown().empty(); }));
    std::vector<NotificationServer::Call> shown = server.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].app, "Tessarin");
    EXPECT_EQ(shown[0].replaces, 0u);
    EXPECT_EQ(shown[0].summary, "Hey Master!");
    EXPECT_EQ(shown[0].body, "Collect Your Reward!");
    EXPECT_EQ(shown[0].icon.rfind("file://", 0), 0u) << shown[0].icon;
    EXPECT_NE(shown[0].icon.find("iconpush.svg"), std::string::npos) << shown[0].icon;
    EXPECT_EQ(shown[0].actions, (std::vector<std::string>{"default", "Open"}));
    const std::map<std::string, std::string> hints{{"x-tessarin-intent", "DailyGift"},
                                                   {"sender-pid", "int64 " + std::to_string(getpid())}};
    EXPECT_EQ(shown[0].hints, hints);
    EXPECT_EQ(shown[0].timeout, -1);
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

TEST_F(DesktopNotificationsTest, SignalsAboutOtherNotificationsOrFromAnotherSenderAreIgnored) {
    NotificationServer& server = StartServer();
    NotificationServer& stranger = StartServer(false);
    auto service = MakeService();
    service->SetInBackground(true);
    service->Send(Reminder(1, 1));
    clock_.Advance(1);
    ASSERT_TRUE(PollUntil(*service, [&] { return server.Shown().size() == 1; }));
    const uint32_t ours = server.Shown()[0].id;
    // The answer to Notify, which tells the service the id, is in before the signals are sent.
    PollUntil(
        *service, [] { return false; }, kQuiet);

    // Another app's notification clicked and closed; ours clicked and closed by another client with the
    // server's path and interface; an action ours was not given.
    server.ActionInvoked(ours + 1, "default");
    server.NotificationClosed(ours + 1, 2);
    stranger.ActionInvoked(ours, "default");
    stranger.NotificationClosed(ours, 2);
    server.ActionInvoked(ours, "other");
    PollUntil(
        *service, [] { return false; }, kQuiet);
    EXPECT_EQ(activated_, 0);
    EXPECT_TRUE(posted_.empty());
    EXPECT_EQ(service->ShownCount(), 1u);

    // Still listening: the server's own click counts.
    server.Click(ours);
    ASSERT_TRUE(PollUntil(*service, [&] { return !posted_.empty() && service->ShownCount() == 0; }));
    EXPECT_EQ(activated_, 1);
}

TEST_F(DesktopNotificationsTest, CancellingWithdrawsScheduledAndShownOnes) {
    NotificationServer& server = StartServer();
    auto service = MakeService();
    service->SetInBackground(true);
    service->Send(Reminder(1, 1));
    service->Send(Reminder(2, 5));
    service->Send(Reminder(0, 1));
    clock_.Advance(2);
    ASSERT_TRUE(PollUntil(*service, [&] { return server.Shown().size() == 2; }));
    PollUntil(
        *service, [] { return false; }, kQuiet);
    ASSERT_EQ(service->ShownCount(), 2u);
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

TEST_F(DesktopNotificationsTest, WhileNotifyIsUnansweredARepeatWaitsAndAWithdrawnOneIsClosedOnceItsIdComes) {
    NotificationServer& server = StartServer();
    auto service = MakeService();
    service->SetInBackground(true);
    platform::Notification repeating = Reminder(1, 1);
    repeating.repeatIntervalSeconds = 5;
    service->Send(repeating);
    service->Send(Reminder(2, 1));
    server.holding = true;
    clock_.Advance(1);
    ASSERT_TRUE(PollUntil(*service, [&] { return server.Shown().size() == 2; }));

    // The repeat falls due and the other is withdrawn before the server has said which ids it gave.
    clock_.Advance(5);
    service->Cancel(2);
    PollUntil(
        *service, [] { return false; }, kQuiet);
    ASSERT_EQ(server.Calls().size(), 2u);
    const uint32_t first = server.Shown()[0].id, withdrawn = server.Shown()[1].id;

    server.holding = false;
    ASSERT_TRUE(PollUntil(*service, [&] { return server.Calls().size() == 4; }));
    std::vector<NotificationServer::Call> calls = server.Calls();
    std::sort(calls.begin() + 2, calls.end(),
              [](const auto& a, const auto& b) { return a.method < b.method; });
    EXPECT_EQ(calls[2].method, "CloseNotification");
    EXPECT_EQ(calls[2].id, withdrawn);
    EXPECT_EQ(calls[3].method, "Notify");
    EXPECT_EQ(calls[3].replaces, first);
    EXPECT_EQ(service->ShownCount(), 1u);

    // Going away with a Notify unanswered leaves nothing behind.
    clock_.Advance(5);
    server.holding = true;
    ASSERT_TRUE(PollUntil(*service, [&] { return server.Calls().size() == 5; }));
    service.reset();
    EXPECT_TRUE(log_.empty());
}

TEST_F(DesktopNotificationsTest, ARepeatReplacesItsShownNotificationAndASendReplacesTheWaitingOne) {
    NotificationServer& server = StartServer();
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

TEST_F(DesktopNotificationsTest, NoBusOrNoServerGivesOneLineAndTheServiceGoesOn) {
    const std::string missingBus = "unix:path=" + (folder_->Path() / "no-bus").string();
    for (bool busThere : {false, true}) {
        SCOPED_TRACE(busThere ? "no server" : "no bus");
        log_.clear();
        auto service = MakeService();
        service->SetInBackground(true);
        {
            // libdbus reads the session bus's address once a process, until it is shut down: with no
            // connection open here, that lets the service look for a bus where there is none, and
            // afterwards where there is one.
            if (!busThere)
                dbus_shutdown();
            test_support::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", busThere ? address_ : missingBus);
            service->Send(Reminder(1, 1));
            service->Send(Reminder(2, 2));
            clock_.Advance(1);
            ASSERT_TRUE(PollUntil(*service, [&] { return !log_.empty(); }));
            clock_.Advance(1);
            PollUntil(
                *service, [] { return false; }, kQuiet);
            service->CancelAll();
        }
        if (!busThere)
            dbus_shutdown();
        ASSERT_EQ(log_.size(), 1u);
        const std::string& line = log_[0];
        EXPECT_EQ(line.rfind("Notifications: no desktop notification service answers (", 0), 0u) << line;
        EXPECT_TRUE(line.ends_with("); reminders are not shown")) << line;
        EXPECT_EQ(service->ShownCount(), 0u);

        // A server that comes later is used, and says nothing more in the log.
        NotificationServer& server = StartServer();
        service->Send(Reminder(1, 1));
        clock_.Advance(1);
        ASSERT_TRUE(PollUntil(*service, [&] { return server.Shown().size() == 1; }));
        EXPECT_EQ(log_.size(), 1u);
        servers_.clear();
    }
}

TEST_F(DesktopNotificationsTest, SwitchedOffNothingIsScheduled) {
    NotificationServer& server = StartServer();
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
