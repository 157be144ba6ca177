#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "engine/AudioSource.h"

namespace headless {

// Plays nothing, but knows every clip's length from its WAV file, so waits on sounds last as long as
// in the window.
class SilentAudio : public engine::AudioOutput {
public:
    explicit SilentAudio(std::filesystem::path soundFolder) : folder_(std::move(soundFolder)) {}
    double ClipLength(const engine::Clip& clip) override;
    void Play(const engine::AudioSource&, const engine::Clip&, bool) override {}
    void Stop(const engine::AudioSource&) override {}
    void PlayOneShot(const engine::AudioSource&, const engine::Clip&) override {}

private:
    std::filesystem::path folder_;
    std::map<std::string, double, std::less<>> lengths_;
};

} // namespace headless
