#pragma once
#include <string>
// Every key the game keeps in the preference store. All uses of the store go through these names.

namespace Tessarin::PrefKeys {

// string: the player profile as JSON.
inline constexpr const char* Save = "Save";
// string: a stored profile that could not be read, kept aside for recovery when a new one started.
inline constexpr const char* SaveUnreadable = "SaveUnreadable";
// string: later unreadable profiles, kept beside the first as "SaveUnreadable2", "SaveUnreadable3", ...
inline std::string SaveUnreadableNumbered(int n) {
    return SaveUnreadable + std::to_string(n);
}
// bool, tested for presence only: the game has started before.
inline constexpr const char* FirstPlay = "FirstPlay";
// bool: the bonus tutorial has been shown.
inline constexpr const char* Tutorial = "Tutorial";
// int: the highest bonus stage reached.
inline constexpr const char* UnlockedTotems = "UnlockedTotems";
// bool: sound effects on; a missing key means on.
inline constexpr const char* IsMusicOn = "IsMusicOn";
// bool: the first random gift has been created.
inline constexpr const char* FirstRandomGift = "FirstRandomGift";
// string: the culture in which the gift date text was written.
inline constexpr const char* LastSavedCulture = "LastSavedCulture";
// int: the gift controller's minute counter.
inline constexpr const char* HackMinute = "HackMinute";
// int: the one-time data migration has run.
inline constexpr const char* CleanPreviousData = "CleanPreviousData";
// string: the device culture at the time of the migration.
inline constexpr const char* LastLocalCulture = "LastLocalCulture";

} // namespace Tessarin::PrefKeys
