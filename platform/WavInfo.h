#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The shape of a PCM WAV file's sound, from its header and what the file really holds.
struct WavFormat {
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    uint64_t dataOffset = 0; // where the samples start
    uint32_t dataBytes = 0;  // as the data chunk says, never more than the file holds
    uint32_t Frames() const { return dataBytes / (channels * (bitsPerSample / 8u)); }
    double Seconds() const { return static_cast<double>(Frames()) / sampleRate; }
};

struct WavRead {
    std::optional<WavFormat> format;
    std::string problem; // one line, when there is no format
};

// A header that claims more sound than the file holds is refused: its length would be a lie that
// waits on the sound believe (4 GB "at one byte a second" is 136 years).
WavRead ReadWavBytes(std::string_view bytes);
WavRead ReadWav(const std::filesystem::path& file);

// The playing time in seconds; none when the file is no readable PCM WAV.
std::optional<double> WavLength(const std::filesystem::path& file);

} // namespace platform
