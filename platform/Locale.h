#pragma once
#include <optional>
#include <string>

#include "platform/LocalTime.h"

namespace platform {

// Cultures by name ("en-US", "de-DE"), as the device reports them, and their date and time texts.
class Locale {
public:
    virtual ~Locale() = default;
    // The device's current culture, as a BCP 47 name.
    virtual std::string DeviceCultureName() const = 0;

    // The culture's general date-and-time text: its short date pattern, a space and its medium time
    // pattern, so whole seconds and no zone. None when the name is no culture name at all.
    virtual std::optional<std::string> FormatDateTime(const std::string& culture, LocalTime time) const = 0;
    // Reads such a text back with the same culture; none when the name is no culture name or the text
    // is not a valid date and time in that culture's form.
    virtual std::optional<LocalTime> ParseDateTime(const std::string& culture,
                                                   const std::string& text) const = 0;
};

} // namespace platform
