/*
 * Asks the environment first and the account database only when HOME holds no absolute path;
 * XdgFolder builds on that answer and creates the folder it returns.
 */
#include "backends/desktop/HomeFolder.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace desktop {

namespace fs = std::filesystem;

fs::path HomeFolder() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as relative, so it too falls through to the account's entry.
    if (home && fs::path(home).is_absolute())
        return home;
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : size_t{16384});
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

fs::path XdgFolder(const char* variable, const fs::path& fallback) {
    const char* xdg = std::getenv(variable);
    fs::path base = xdg && fs::path(xdg).is_absolute() ? fs::path(xdg) : HomeFolder() / fallback;
    fs::path folder = base / "tessarin";
    std::error_code ec;
    // True only when the folder was newly made, so an existing one keeps the permissions it has.
    if (fs::create_directories(folder, ec))
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    return folder;
}

} // namespace desktop
