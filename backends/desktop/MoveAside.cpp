/*
 * Moves a file to a free name beside it, built from the UTC time and a counter, then syncs the
 * folder so that the rename itself reaches the disk. On failure the file stays put.
 */
#include "backends/desktop/MoveAside.h"

#include "backends/desktop/FileCalls.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace desktop {

namespace {

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    size_t size = std::strftime(text, sizeof(text), "%Y%m%dT%H%M%SZ", &utc);
    return std::string(text, size);
}

} // namespace

MoveAsideResult MoveAside(const std::filesystem::path& file) {
    const std::string base = file.string() + ".damaged-" + UtcStamp();
    for (int n = 1; n <= 1000; ++n) {
        const std::filesystem::path target = n == 1 ? base : base + "-" + std::to_string(n);
        std::error_code ec;
        // rename would replace an existing target. Using symlink_status makes a dangling link
        // count as taken, as does a status error.
        if (std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found)
            continue;
        if (::rename(file.c_str(), target.c_str()) != 0)
            return {std::nullopt, "could not move it to " + target.string() + ": " + ErrorText(errno)};
        SyncFolder(file.has_parent_path() ? file.parent_path() : ".");
        return {target, {}};
    }
    return {std::nullopt, "no free name was found to move it aside"};
}

} // namespace desktop
