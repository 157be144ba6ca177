/*
 * Builds good and damaged WAV files in memory and checks that a clip's length comes from the
 * sample bytes really present, or that the file is refused with a reason. Two tests hand the bytes
 * straight to the parser. The third writes files to a temporary folder and takes the same good
 * clip and the same lying one through the path-based reader, the headless audio and the SDL mixer,
 * so that they must agree.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "backends/headless/SilentAudio.h"
#include "backends/sdl/MixerAudio.h"
#include "platform/WavInfo.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A WAV file chunk by chunk, so a test can make each kind of damage.
struct WavBuilder {
    // The 12 bytes that open a file. The size field stays zero in every case, so the good files
    // pass only if the reader does not depend on it.
    std::string bytes = std::string("RIFF") + std::string(4, '\0') + "WAVE";
    void U16(uint16_t v) { bytes.append({char(v & 0xff), char(v >> 8)}); }
    // Low byte first, as RIFF wants: 22050 becomes 22 56 00 00 in hex.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char((v >> (8 * i)) & 0xff));
    }
    // Writes the 16-byte PCM layout and derives the byte rate and the block size: 2 channels of 16
    // bits at 1000 Hz give 4000 bytes a second in blocks of 4. A nonzero `alignDelta` spoils the
    // block size alone, and a `tag` other than 1 says the samples are not PCM.
    WavBuilder& Fmt(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t tag = 1, int alignDelta = 0) {
        bytes += "fmt ";
        U32(16);
        U16(tag);
        U16(channels);
        U32(rate);
        U32(rate * channels * bits / 8);
        U16(uint16_t(channels * bits / 8 + alignDelta));
        U16(bits);
        return *this;
    }
    WavBuilder& Chunk(const char* id, const std::string& body) {
        bytes += id;
        U32(uint32_t(body.size()));
        bytes += body;
        // Chunks start at even offsets, and the pad byte is not counted in the size: "abc" is
        // written with size 3 but takes 4 bytes.
        if (body.size() % 2)
            bytes.push_back('\0');
        return *this;
    }
    // A data chunk whose header says `claimed` bytes though `held` follow.
    WavBuilder& Data(uint32_t claimed, size_t held) {
        // No pad byte is added here, unlike in Chunk, which is how Data(3, 3) makes a file that
        // ends right after an odd number of samples.
        bytes += "data";
        U32(claimed);
        bytes.append(held, '\x11');
        return *this;
    }
};

// Only whole frames count. In the half-frame row a frame is 4 bytes, so 402 bytes hold 100 frames
// and 2 spare bytes, which is 0.1 s at 1000 Hz.
TEST(WavInfo, LengthComesFromTheSamplesTheFileHolds) {
    struct Case {
        const char* name;
        std::string bytes;
        double seconds;
    } cases[] = {
        {"mono 16-bit", WavBuilder().Fmt(1, 22050, 16).Data(22050, 22050).bytes, 0.5},
        {"stereo 8-bit", WavBuilder().Fmt(2, 8000, 8).Data(4000, 4000).bytes, 0.25},
        {"a half frame at the end is no sound", WavBuilder().Fmt(2, 1000, 16).Data(402, 402).bytes, 0.1},
        {"odd chunks before the data are stepped over",
         WavBuilder().Chunk("LIST", "abc").Fmt(1, 1000, 8).Chunk("fact", "x").Data(500, 500).bytes, 0.5},
        {"a trailing pad byte may be missing", WavBuilder().Fmt(1, 1000, 8).Data(3, 3).bytes, 0.003},
    };
    for (const Case& c : cases) {
        platform::WavRead read = platform::ReadWavBytes(c.bytes);
        ASSERT_TRUE(read.format) << c.name << ": " << read.problem;
        EXPECT_DOUBLE_EQ(read.format->Seconds(), c.seconds) << c.name;
        // Whoever takes the samples by this offset and size must stay inside the bytes that were
        // read.
        EXPECT_LE(read.format->dataOffset + read.format->dataBytes, c.bytes.size()) << c.name;
    }
}

// Each row breaks one thing. In the row with the oversized LIST chunk, substr(12) drops the second
// builder's RIFF header, so a real data chunk follows the false size and must not be found. The
// cut at 30 bytes falls 10 bytes into the 16-byte format body.
TEST(WavInfo, DamagedOrLyingHeadersAreRefusedWithTheReason) {
    struct Case {
        const char* name;
        std::string bytes;
        // A fragment the reason must contain, not the whole message.
        const char* problem;
    } cases[] = {
        {"4 GB at one byte a second", WavBuilder().Fmt(1, 1, 8).Data(0xffffffffu, 100).bytes,
         "claims 4294967295"},
        {"one byte more than held", WavBuilder().Fmt(1, 44100, 16).Data(1001, 1000).bytes, "holds 1000"},
        {"a chunk before the data claims past the end",
         WavBuilder().Fmt(1, 1000, 8).bytes + "LIST\xff\xff\xff\x7f" +
             WavBuilder().Data(4, 4).bytes.substr(12),
         "no sound data"},
        {"data before the format", WavBuilder().Data(10, 10).Fmt(1, 1000, 8).bytes, "before its format"},
        {"not PCM", WavBuilder().Fmt(1, 1000, 16, 3).Data(10, 10).bytes, "not plain PCM"},
        {"no channels", WavBuilder().Fmt(0, 1000, 16).Data(10, 10).bytes, "no playable sample layout"},
        {"no sample rate", WavBuilder().Fmt(1, 0, 16).Data(10, 10).bytes, "no playable sample layout"},
        {"12-bit samples", WavBuilder().Fmt(1, 1000, 12).Data(10, 10).bytes, "no playable sample layout"},
        {"a block size that is no frame", WavBuilder().Fmt(2, 1000, 16, 1, 1).Data(10, 10).bytes,
         "no playable sample layout"},
        {"no data chunk", WavBuilder().Fmt(1, 1000, 8).bytes, "no sound data"},
        {"not RIFF", "RIFX" + WavBuilder().Fmt(1, 1000, 8).Data(1, 1).bytes.substr(4), "not a WAV"},
        {"cut in the header", WavBuilder().Fmt(1, 1000, 8).bytes.substr(0, 30), "too short"},
    };
    for (const Case& c : cases) {
        platform::WavRead read = platform::ReadWavBytes(c.bytes);
        // The streamed text is evaluated only when the expectation fails, which is when `format`
        // holds a value.
        EXPECT_FALSE(read.format) << c.name << ": " << read.format->Seconds() << " s";
        EXPECT_NE(read.problem.find(c.problem), std::string::npos) << c.name << ": " << read.problem;
    }
}

TEST(WavInfo, FilesAreReadThroughTheSameChecksAndOnlyRegularFilesAreOpened) {
    test_support::TempFolder temp{"tessarin-wav"};
    std::ofstream(temp.Path() / "half.wav", std::ios::binary)
        << WavBuilder().Fmt(1, 1000, 8).Data(500, 500).bytes;
    std::ofstream(temp.Path() / "liar.wav", std::ios::binary)
        << WavBuilder().Fmt(1, 1, 8).Data(0xffffffffu, 64).bytes;
    // Reading this link as a file would never reach an end, so it has to be turned away by its
    // type before its content is read.
    fs::create_symlink("/dev/zero", temp.Path() / "zeros.wav");
    fs::create_directory(temp.Path() / "folder.wav");

    EXPECT_EQ(platform::WavLength(temp.Path() / "half.wav"), 0.5);
    for (const char* name : {"liar.wav", "zeros.wav", "folder.wav", "absent.wav"})
        EXPECT_FALSE(platform::WavLength(temp.Path() / name)) << name;
    EXPECT_NE(platform::ReadWav(temp.Path() / "zeros.wav").problem.find("not a regular file"),
              std::string::npos);

    // Headless, a lying clip has no length, so nothing waits 136 years on it.
    headless::SilentAudio audio(temp.Path());
    EXPECT_EQ(audio.ClipLength({"half.wav"}), 0.5);
    EXPECT_EQ(audio.ClipLength({"liar.wav"}), 0);

    // In the window, with a device or without, the clip is refused in one line and never played.
    for (const char* driver : {"dummy", "no-such-driver"}) {
        // SDL picks its audio driver from this variable, so it must be set before the mixer is
        // built. "dummy" opens without hardware, the other name cannot open at all.
        test_support::ScopedEnv audioDriver{"SDL_AUDIODRIVER", driver};
        std::vector<std::string> lines;
        // Whether a device opened is said elsewhere.
        sdl::MixerAudio mixer(
            temp.Path(), [&lines](const std::string& line) { lines.push_back(line); },
            [](const std::string&) {});
        // The margin is two samples at the clip's 1000 Hz, while the headless length above must
        // match exactly.
        EXPECT_NEAR(mixer.ClipLength({"half.wav"}), 0.5, 0.002) << driver;
        EXPECT_EQ(mixer.ClipLength({"liar.wav"}), 0) << driver;
        engine::AudioSource source(&mixer);
        mixer.Play(source, {"liar.wav"}, false);
        EXPECT_FALSE(mixer.SourceSounding(source)) << driver;
        // The lying clip was asked for twice, by ClipLength and by Play, yet only one line may be
        // logged.
        ASSERT_EQ(lines.size(), 1u) << driver;
        EXPECT_NE(lines[0].find("sound liar.wav: cannot be read (its header claims"), std::string::npos)
            << lines[0];
    }
}

} // namespace
