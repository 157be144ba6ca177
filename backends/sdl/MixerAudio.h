#pragma once
#include <SDL2/SDL_mixer.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "backends/sdl/LogLine.h"
#include "engine/AudioSource.h"

namespace sdl {

// The game's sounds through SDL_mixer. Each clip is loaded once from the sound folder. Every audio
// source gets a channel of its own while it plays, so a new Play restarts it; one-shots go to free
// channels of a separate group and overlap (the oldest gives way when all are busy). A clip's length is
// its sample data's length in the mixer's format. When no audio device opens the game stays silent,
// with the lengths read from the WAV files, so waits on a sound last as long either way. A file whose
// header claims more sound than it holds is refused in one line and never played.
class MixerAudio : public engine::AudioOutput {
public:
    MixerAudio(std::filesystem::path soundFolder, LogLine log);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    bool DeviceOpen() const { return open_; }

    double ClipLength(const engine::Clip& clip) override;
    void Play(const engine::AudioSource& source, const engine::Clip& clip, bool loop) override;
    void Stop(const engine::AudioSource& source) override;
    void PlayOneShot(const engine::AudioSource& source, const engine::Clip& clip) override;

    // What is sounding now: the source's own channel, and one-shots of any source.
    bool SourceSounding(const engine::AudioSource& source) const;
    int OneShotsSounding() const;

    static constexpr int SourceChannels = 16;
    static constexpr int OneShotChannels = 16;

private:
    struct SourceChannel {
        const engine::AudioSource* owner = nullptr;
        uint64_t lastUse = 0;
    };
    Mix_Chunk* Chunk(const std::string& name);
    int ChannelFor(const engine::AudioSource& source);
    static int Volume(float volume);

    std::filesystem::path folder_;
    LogLine log_;
    bool open_ = false;      // usable: sounds are played
    bool mixerOpen_ = false; // SDL_mixer's device is open
    bool audioSubsystem_ = false;
    int frequency_ = 0, channels_ = 0, bytesPerSample_ = 0;
    std::map<std::string, Mix_Chunk*, std::less<>> chunks_; // null: could not be loaded
    std::map<std::string, double, std::less<>> headerLengths_;
    std::array<SourceChannel, SourceChannels> sources_{};
    uint64_t uses_ = 0;
};

} // namespace sdl
