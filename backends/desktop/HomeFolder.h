#pragma once
#include <filesystem>

namespace desktop {

// The player's home folder: $HOME when it is an absolute path, else the account's; empty when neither
// is known.
std::filesystem::path HomeFolder();

// $VARIABLE/tessarin when the variable holds an absolute path, else the default under the home folder
// (fallback, relative to it, as the XDG base directories say), made for the owner alone when it is new.
std::filesystem::path XdgFolder(const char* variable, const std::filesystem::path& fallback);

} // namespace desktop
