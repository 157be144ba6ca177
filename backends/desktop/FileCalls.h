#pragma once
// The few POSIX file calls the desktop stores make durable writes with, with EINTR handled.
#include <filesystem>
#include <string>
#include <string_view>

namespace desktop {

// The system's text for an errno value.
std::string ErrorText(int err);
// Writes every byte; false with errno set on failure.
bool WriteAll(int fd, std::string_view bytes);
// fsync; false with errno set on failure.
bool SyncFd(int fd);
// Makes a rename in the folder durable. Returns 0 or the errno of the failure.
int SyncFolder(const std::filesystem::path& folder);

} // namespace desktop
