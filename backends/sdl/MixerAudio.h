#pragma once
#include <SDL2/SDL_audio.h>
#include <SDL2/SDL_thread.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/LogLine.h"
#include "engine/AudioSource.h"

namespace sdl {

// The game's sounds, mixed here into SDL's audio device. The game ships WAV files only, so SDL reads
// and converts them itself and no decoder library is loaded. Each clip is loaded once from the sound
// folder. Every audio source gets a channel of its own while it plays, so a new Play restarts it;
// one-shots go to free channels of a separate group and overlap (the oldest gives way when all are
// busy). A clip's length is its sample data's length in the device's format. When no audio device opens
// the game stays silent, with the lengths read from the WAV files, so waits on a sound last as long
// either way, and one line says so. A file whose header claims more sound than it holds is refused in
// one line and never played.
//
// The device is opened by OpenDevice, or by the first call that needs it: ALSA and the sound servers
// take milliseconds to probe, which a window spends after its first frame unless that frame sounds.
// OpenDeviceAhead probes on a thread of its own instead, beside the window's start; the first call that
// needs the device, or asks what sounds, waits for it there.
// When none opens, SDL's audio is shut down on a thread of its own (its ALSA driver keeps a thread that
// wakes ten times a second to look for sound cards, and shutting down waits for it to wake), joined at
// the end; SDL's audio is then the game's alone, so one mixer at a time.
class MixerAudio : public engine::AudioOutput {
public:
    // noDevice: where the line saying there is no device goes (to log when not given).
    MixerAudio(std::filesystem::path soundFolder, LogLine log, LogLine noDevice = {});
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Opens the device unless that was tried already.
    void OpenDevice();
    // Starts opening it on a thread unless that was tried already.
    void OpenDeviceAhead();
    bool DeviceOpen() {
        OpenDevice();
        return device_ != 0;
    }

    double ClipLength(const engine::Clip& clip) override;
    void Play(const engine::AudioSource& source, const engine::Clip& clip, bool loop) override;
    void Stop(const engine::AudioSource& source) override;
    void PlayOneShot(const engine::AudioSource& source, const engine::Clip& clip) override;

    // What is sounding now: the source's own channel, and one-shots of any source.
    bool SourceSounding(const engine::AudioSource& source);
    int OneShotsSounding();

    static constexpr int SourceChannels = 16;
    static constexpr int OneShotChannels = 16;

private:
    using Samples = std::vector<Sint16>; // interleaved, in the device's rate and channels
    struct SourceChannel {
        const engine::AudioSource* owner = nullptr;
        uint64_t lastUse = 0;
    };
    // What the audio thread reads; changed only with the device locked.
    struct Channel {
        const Samples* clip = nullptr; // null: silent
        size_t position = 0;
        bool loop = false;
        int volume = 128; // of 128
        uint64_t started = 0;
    };
    // Opens the device on the calling thread; why there is none, else empty.
    std::string Open();
    // Waits for a device being opened ahead, and says when there is none.
    void Opened();
    const Samples* Chunk(const std::string& name);
    int ChannelFor(const engine::AudioSource& source);
    bool Playing(int channel) const;
    void Start(int channel, const Samples& clip, float volume, bool loop);
    void Halt(int channel);
    static void Fill(void* self, Uint8* stream, int bytes);

    std::filesystem::path folder_;
    LogLine log_;
    LogLine noDevice_;
    bool tried_ = false;
    SDL_Thread* opening_ = nullptr;
    std::string noDeviceLine_; // said by the thread that waits for the one opening ahead
    bool audioSubsystem_ = false;
    std::thread release_; // shuts SDL's audio down when no device opened
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    std::map<std::string, std::unique_ptr<Samples>, std::less<>> chunks_; // null: could not be loaded
    std::map<std::string, double, std::less<>> headerLengths_;
    std::array<SourceChannel, SourceChannels> sources_{};
    std::array<Channel, SourceChannels + OneShotChannels> channels_{};
    std::vector<int32_t> sum_; // the audio thread's mixing room, one device buffer
    uint64_t uses_ = 0, starts_ = 0;
};

} // namespace sdl
