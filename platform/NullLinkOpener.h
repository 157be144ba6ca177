#pragma once
// The link opener where the platform offers none: a link is not opened, and the log says so without
// quoting it (links may carry keys).
#include "platform/LinkOpener.h"

namespace engine {
class Engine;
}

namespace platform {

class NullLinkOpener : public LinkOpener {
public:
    explicit NullLinkOpener(engine::Engine& engine) : engine_(engine) {}

    void Open(const std::string& url) override;

private:
    engine::Engine& engine_;
};

} // namespace platform
