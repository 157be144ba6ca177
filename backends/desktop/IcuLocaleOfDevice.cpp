/*
 * Works out the device's culture and ICU ID by string checks alone, and returns nothing for a name
 * it cannot settle that way. PlainDeviceLocale judges one name; PlainDeviceLocaleOfProcess chooses
 * which name to judge, from the C library's current locale or else the environment, and passes it
 * on.
 */
#include "backends/desktop/IcuLocaleOfDevice.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace desktop {

namespace {
bool Lower(char c) {
    return c >= 'a' && c <= 'z';
}
bool Upper(char c) {
    return c >= 'A' && c <= 'Z';
}

// Codes ICU replaces by their current ones (or by a language and script) when it names a locale.
constexpr std::string_view kReplacedLanguages[] = {"in", "iw", "ji", "jw", "mo", "sh", "tl", "no"};
constexpr std::string_view kReplacedRegions[] = {"BU", "CS", "DD", "DY", "FX", "HV", "NH", "RH",
                                                 "SU", "TP", "UK", "VD", "YD", "YU", "ZR"};

bool Among(std::string_view code, const auto& codes) {
    for (std::string_view c : codes)
        if (c == code)
            return true;
    return false;
}

bool IsCOrPosix(std::string_view name) {
    return name == "C" || name == "POSIX";
}
} // namespace

std::optional<DeviceLocaleName> PlainDeviceLocale(const char* posixName) {
    std::string_view name = posixName ? posixName : "C";
    if (name.find('@') != std::string_view::npos)
        return std::nullopt;
    // The codeset says nothing of the culture.
    name = name.substr(0, name.find('.'));
    // Tested after the codeset is cut off, so "C.UTF-8" arrives here as "C".
    if (IsCOrPosix(name))
        return DeviceLocaleName{"en-US-u-va-posix", "en_US_POSIX"};
    const bool language = name.size() >= 2 && Lower(name[0]) && Lower(name[1]);
    const bool languageOnly = name.size() == 2;
    const bool withRegion = name.size() == 5 && name[2] == '_' && Upper(name[3]) && Upper(name[4]);
    // Only "de" and "de_DE" shapes get past this; a three-letter language such as "fil" fits
    // neither length.
    if (!language || !(languageOnly || withRegion) || Among(name.substr(0, 2), kReplacedLanguages))
        return std::nullopt;
    if (languageOnly)
        return DeviceLocaleName{std::string(name), std::string(name)};
    if (Among(name.substr(3), kReplacedRegions))
        return std::nullopt;
    // The separator is always at index 2 here: "de_DE" gives the culture "de-DE", while the ICU ID
    // keeps its underscore.
    std::string culture(name);
    culture[2] = '-';
    return DeviceLocaleName{culture, std::string(name)};
}

std::optional<DeviceLocaleName> PlainDeviceLocaleOfProcess() {
    // A null second argument only asks for the current locale and changes nothing.
    const char* name = std::setlocale(LC_MESSAGES, nullptr);
    if (!name || IsCOrPosix(name)) {
        name = nullptr;
        // The first variable that is set decides: LC_ALL=fr_FR wins over LANG=de_DE. With none
        // set, name stays null and is taken as "C".
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(variable);
            if (!value)
                continue;
            // How ICU takes an empty one is its own business.
            if (!*value)
                return std::nullopt;
            name = value;
            break;
        }
    }
    return PlainDeviceLocale(name);
}

} // namespace desktop
