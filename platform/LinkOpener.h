#pragma once
// The operating system's link opener: a web page or another app's link.
#include <string>

namespace platform {

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual void Open(const std::string& url) = 0;
};

} // namespace platform
