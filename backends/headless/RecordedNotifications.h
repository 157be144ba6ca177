#pragma once
// The scripted local-notification service: it records every request in order and shows nothing. The
// script says which notification opened the launch and delivers notifications to the running app.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Notifications.h"

namespace headless {

class RecordedNotifications : public platform::Notifications {
public:
    struct Request {
        enum class Op { Send, CancelAll, Cancel };
        Op op;
        platform::Notification notification; // for a send; for a cancel only its id
    };

    // The notification that opens the launch about to start, or none.
    void SetLaunchNotification(std::optional<int32_t> id) { launchedFrom_ = id; }
    void RegisterChannel(const platform::NotificationChannel& channel) override {
        channels_.push_back(channel);
    }
    void OnReceived(Received handler) override { received_ = std::move(handler); }
    std::optional<int32_t> LaunchNotification() const override { return launchedFrom_; }

    void Send(const platform::Notification& notification) override {
        requests_.push_back({Request::Op::Send, notification});
    }
    void CancelAll() override { requests_.push_back({Request::Op::CancelAll, {}}); }
    void Cancel(int32_t id) override {
        platform::Notification which;
        which.id = id;
        requests_.push_back({Request::Op::Cancel, which});
    }

    // A notification reaches the running app; the caller delivers this as an outside event.
    void Receive(int32_t id) const {
        if (received_)
            received_(id);
    }

    const std::vector<Request>& Requests() const { return requests_; }
    const std::vector<platform::NotificationChannel>& Channels() const { return channels_; }

private:
    std::optional<int32_t> launchedFrom_;
    Received received_;
    std::vector<Request> requests_;
    std::vector<platform::NotificationChannel> channels_;
};

} // namespace headless
