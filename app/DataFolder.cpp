/*
 * Tries folders in a fixed order and returns the first that holds a regular file settings.json, in
 * canonical form, or nullopt when none does.
 */
#include "app/DataFolder.h"

#include <system_error>
#include <vector>

namespace app {

namespace fs = std::filesystem;

std::optional<fs::path> FindDataFolder(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0)
        exe = fs::absolute(argv0, ec);
    std::vector<fs::path> candidates;
    // With no path to the binary, the install prefix is the one candidate left.
    if (!exe.empty()) {
        candidates.push_back(exe.parent_path() / "data");
        candidates.push_back((exe.parent_path() / TESSARIN_DATADIR_FROM_BINDIR).lexically_normal());
    }
    candidates.emplace_back(TESSARIN_INSTALL_DATADIR);
    for (const auto& c : candidates)
        if (fs::is_regular_file(c / "settings.json", ec))
            return fs::canonical(c, ec);
    return std::nullopt;
}

} // namespace app
