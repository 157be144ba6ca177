#pragma once
#include <filesystem>
#include <optional>

namespace platform {

// The playing time of a PCM WAV file in seconds, from its header; none when it is no such file.
std::optional<double> WavLength(const std::filesystem::path& file);

} // namespace platform
