#pragma once
#include <string>

namespace platform {

// Cultures by name ("en-US", "de-DE"), as the device reports them.
class Locale {
public:
    virtual ~Locale() = default;
    // The device's current culture, as a BCP 47 name.
    virtual std::string DeviceCultureName() const = 0;
};

} // namespace platform
