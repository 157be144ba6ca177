/*
 * Reports one fixed culture and returns nullopt for each date, so callers need a path for a date
 * that cannot be written or read.
 */
#include "platform/NullLocale.h"

#include "engine/Engine.h"

namespace platform {

std::string NullLocale::DeviceCultureName() const {
    engine_.GetLog().Write(std::string("Locale: no locale service on this platform; the device culture is ") +
                           FallbackCulture);
    return FallbackCulture;
}

std::optional<std::string> NullLocale::FormatDateTime(const std::string& culture, LocalTime) const {
    engine_.GetLog().Write("Locale: no locale service on this platform; no date is written in " + culture);
    return std::nullopt;
}

std::optional<LocalTime> NullLocale::ParseDateTime(const std::string& culture, const std::string&) const {
    // The log names the culture but not the text that was to be read.
    engine_.GetLog().Write("Locale: no locale service on this platform; no date is read in " + culture);
    return std::nullopt;
}

} // namespace platform
