#pragma once
// The device's locale as ICU names it, worked out without ICU for the plain POSIX names most devices
// have ("de_DE.UTF-8", "C"), so that a start which writes and reads no date need not load ICU to know
// the device's culture. Any other name is ICU's to read.
#include <optional>
#include <string>

namespace desktop {

struct DeviceLocaleName {
    std::string culture; // the BCP 47 name ("de-DE", the POSIX locale's "en-US-u-va-posix")
    std::string icuId;   // ICU's own ID ("de_DE", "en_US_POSIX")
};

// What ICU's default locale would be for a POSIX locale name (null: none set), or none when the name is
// not plain enough to be sure: a modifier, a language or region code ICU replaces, an unusual shape.
std::optional<DeviceLocaleName> PlainDeviceLocale(const char* posixName);

// The same for this process's locale, read as ICU reads it: the messages category's, unless that is
// the C or POSIX one, then LC_ALL, LC_MESSAGES and LANG. None when ICU must be asked.
std::optional<DeviceLocaleName> PlainDeviceLocaleOfProcess();

} // namespace desktop
