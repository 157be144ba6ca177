#pragma once
// The locale where the platform offers none: the device culture reads as en-US, the culture a desktop
// falls back on when its own is unknown; it has no date texts, so a date is neither written nor read.
// Each call writes one line to the log.
#include "platform/Locale.h"

namespace engine {
class Engine;
}

namespace platform {

class NullLocale : public Locale {
public:
    static constexpr const char* FallbackCulture = "en-US";

    explicit NullLocale(engine::Engine& engine) : engine_(engine) {}

    std::string DeviceCultureName() const override;
    std::optional<std::string> FormatDateTime(const std::string& culture, LocalTime time) const override;
    std::optional<LocalTime> ParseDateTime(const std::string& culture,
                                           const std::string& text) const override;

private:
    engine::Engine& engine_;
};

} // namespace platform
