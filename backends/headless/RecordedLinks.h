#pragma once
// The scripted link opener: it records every link the game opens, in order.
#include <string>
#include <vector>

#include "platform/LinkOpener.h"

namespace headless {

class RecordedLinks : public platform::LinkOpener {
public:
    void Open(const std::string& url) override { opened_.push_back(url); }
    const std::vector<std::string>& Opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

} // namespace headless
