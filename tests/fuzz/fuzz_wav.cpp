// Any bytes as a sound file: a WAV that is taken never claims more sound than it holds, its length is
// its frames over its rate, the same file cut one byte short of its samples is refused, and its sound
// written back as a plain WAV reads as the same format and length.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/WavInfo.h"
#include "tests/support/FuzzCheck.h"

using test_support::FuzzCheck;

namespace {

void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::string PlainWav(const platform::WavFormat& f, std::string_view samples) {
    const uint32_t blockAlign = f.channels * (f.bitsPerSample / 8u);
    std::string out = "RIFF";
    Put(out, static_cast<uint32_t>(36 + samples.size()), 4);
    out += "WAVEfmt ";
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, f.channels, 2);
    Put(out, f.sampleRate, 4);
    Put(out, f.sampleRate * blockAlign, 4);
    Put(out, blockAlign, 2);
    Put(out, f.bitsPerSample, 2);
    out += "data";
    Put(out, static_cast<uint32_t>(samples.size()), 4);
    out += samples;
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::WavRead read = platform::ReadWavBytes(bytes);
    if (!read.format) {
        FuzzCheck(!read.problem.empty());
        return 0;
    }
    const platform::WavFormat& f = *read.format;
    FuzzCheck(f.dataOffset + f.dataBytes <= size);
    FuzzCheck(f.channels > 0 && f.sampleRate > 0);
    const double seconds = f.Seconds();
    FuzzCheck(std::isfinite(seconds) && seconds >= 0);
    FuzzCheck(uint64_t{f.Frames()} * f.channels * (f.bitsPerSample / 8u) <= f.dataBytes);
    FuzzCheck(seconds == static_cast<double>(f.Frames()) / f.sampleRate);

    if (f.dataBytes > 0)
        FuzzCheck(!platform::ReadWavBytes(bytes.substr(0, f.dataOffset + f.dataBytes - 1)).format);

    const std::string samples(bytes.substr(f.dataOffset, f.dataBytes));
    platform::WavRead again = platform::ReadWavBytes(PlainWav(f, samples));
    FuzzCheck(again.format.has_value());
    FuzzCheck(again.format->channels == f.channels && again.format->sampleRate == f.sampleRate &&
              again.format->bitsPerSample == f.bitsPerSample && again.format->dataBytes == f.dataBytes &&
              again.format->dataOffset == 44 && again.format->Seconds() == seconds);
    return 0;
}
