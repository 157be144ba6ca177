#pragma once
// The scripted local-notification service: it records every request in order and shows nothing.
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

    void Send(const platform::Notification& notification) override {
        requests_.push_back({Request::Op::Send, notification});
    }
    void CancelAll() override { requests_.push_back({Request::Op::CancelAll, {}}); }
    void Cancel(int32_t id) override {
        platform::Notification which;
        which.id = id;
        requests_.push_back({Request::Op::Cancel, which});
    }

    const std::vector<Request>& Requests() const { return requests_; }

private:
    std::vector<Request> requests_;
};

} // namespace headless
