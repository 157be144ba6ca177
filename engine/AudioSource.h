#pragma once
#include <array>

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace engine {

class AudioSource;

// Where sounds go: the mixer in the window, nowhere in the headless run. Clip lengths always come from
// the sound files, so waits on a click last as long in both.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual double ClipLength(const Clip& clip) = 0; // 0 for an unknown clip
    virtual void Play(const AudioSource& source, const Clip& clip, bool loop) = 0;
    virtual void Stop(const AudioSource& source) = 0;
    virtual void PlayOneShot(const AudioSource& source, const Clip& clip) = 0;
};

// Plays one clip at a time (a new Play restarts it); one-shots overlap instead.
class AudioSource : public Component {
public:
    static constexpr const char* TypeName = "AudioSource";

    explicit AudioSource(AudioOutput* output) : output_(output) {}
    ~AudioSource() override;

    Clip clip;
    bool loop = false;
    float volume = 1;

    void Play();
    void Stop();
    void PlayOneShot(const Clip& shot);
    bool IsPlaying() const;
    double ClipLength() const;
    bool TicksEachFrame() const override { return true; }
    void Tick(const TickContext& context) override;

private:
    AudioOutput* output_;
    double remaining_ = 0;
    bool looping_ = false;
    std::array<double, 8> oneShots_{};
};

} // namespace engine
