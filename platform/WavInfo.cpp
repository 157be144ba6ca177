/*
 * Finds the format and the place of the samples in a WAV file without reading the samples
 * themselves. ReadWavBytes and ReadWav each wrap their source in a ReadAt that refuses a range
 * past the end, and Parse walks the chunks through it, so the same rules hold for memory and for
 * files. The result carries either a format or the reason for refusal.
 */
#include "platform/WavInfo.h"

#include <array>
#include <cstring>
#include <fstream>
#include <functional>

namespace platform {

namespace {
// Little-endian on any machine: 44 AC 00 00 gives 68 + 172 * 256 = 44100. The top byte is widened
// first, since a shift by 24 could overflow an int.
uint32_t U32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Reads n bytes at an offset into out; false past the end.
using ReadAt = std::function<bool(uint64_t offset, unsigned char* out, size_t n)>;

WavRead Refuse(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

WavRead Parse(uint64_t size, const ReadAt& read) {
    std::array<unsigned char, 12> riff{};
    if (!read(0, riff.data(), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
        std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
        return Refuse("not a WAV file");
    std::optional<WavFormat> format;
    uint64_t at = riff.size();
    // Walk the chunks: "fmt " gives the format, "data" the samples. A file of a few sounds has a
    // handful of chunks; the guard stops a walk through a file made of empty ones.
    for (int guard = 0; guard < 64; ++guard) {
        std::array<unsigned char, 8> header{};
        // Running out of chunks ends here too, because a header needs eight whole bytes.
        if (!read(at, header.data(), header.size()))
            return Refuse("no sound data chunk");
        const uint32_t chunkSize = U32(header.data() + 4);
        const uint64_t body = at + header.size();
        if (std::memcmp(header.data(), "fmt ", 4) == 0) {
            std::array<unsigned char, 16> fmt{};
            // A longer format chunk is accepted, but only its first 16 bytes are read.
            if (chunkSize < fmt.size() || !read(body, fmt.data(), fmt.size()))
                return Refuse("a format chunk too short");
            // Tag 1 is plain PCM; the extensible tag is refused even when it wraps PCM samples.
            if (U16(fmt.data()) != 1)
                return Refuse("not plain PCM sound");
            WavFormat f;
            f.channels = U16(fmt.data() + 2);
            f.sampleRate = U32(fmt.data() + 4);
            const uint16_t blockAlign = U16(fmt.data() + 12);
            f.bitsPerSample = U16(fmt.data() + 14);
            const bool knownBits = f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 ||
                                   f.bitsPerSample == 32;
            // One block holds a sample for each channel: 16-bit stereo must state 2 * (16 / 8) = 4
            // bytes.
            if (f.channels == 0 || f.sampleRate == 0 || !knownBits ||
                blockAlign != f.channels * (f.bitsPerSample / 8u))
                return Refuse("a format that names no playable sample layout");
            format = f;
        } else if (std::memcmp(header.data(), "data", 4) == 0) {
            if (!format)
                return Refuse("sound data before its format");
            // The header was read, so body is at most size and the subtraction cannot wrap.
            if (chunkSize > size - body)
                return Refuse("its header claims " + std::to_string(chunkSize) +
                              " bytes of sound but the file holds " + std::to_string(size - body));
            format->dataOffset = body;
            format->dataBytes = chunkSize;
            return {format, {}};
        }
        // Chunks are padded to an even length: a 5-byte body at 20 puts the next header at 26. The
        // sum is 64-bit, so a huge chunk size cannot wrap it back into the file.
        at = body + chunkSize + (chunkSize & 1u);
    }
    return Refuse("no sound data chunk");
}
} // namespace

WavRead ReadWavBytes(std::string_view bytes) {
    return Parse(bytes.size(), [bytes](uint64_t offset, unsigned char* out, size_t n) {
        // Compared by subtraction, because offset + n could overflow.
        if (offset > bytes.size() || n > bytes.size() - offset)
            return false;
        std::memcpy(out, bytes.data() + offset, n);
        return true;
    });
}

WavRead ReadWav(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return Refuse(ec || !std::filesystem::exists(file, ec) ? "no such file" : "not a regular file");
    const uintmax_t size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || !in)
        return Refuse("cannot be read");
    return Parse(size, [&in, size](uint64_t offset, unsigned char* out, size_t n) {
        if (offset > size || n > size - offset)
            return false;
        // A failed read leaves the stream in a failed state; Parse gives up at the first failure,
        // so it is never cleared.
        in.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n)));
    });
}

// Drops the reason for a refusal; callers who need it use ReadWav.
std::optional<double> WavLength(const std::filesystem::path& file) {
    WavRead read = ReadWav(file);
    if (!read.format)
        return std::nullopt;
    return read.format->Seconds();
}

} // namespace platform
