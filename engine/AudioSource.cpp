/*
 * Starts and stops sounds through an AudioOutput and keeps its own countdowns of how long they
 * last. Play and PlayOneShot set a countdown from the clip's length, Tick runs it down, and
 * IsPlaying reads it without asking the output.
 */
#include "engine/AudioSource.h"

#include <algorithm>

namespace engine {

AudioSource::~AudioSource() {
    if (output_ && (remaining_ > 0 || looping_))
        output_->Stop(*this);
}

double AudioSource::ClipLength() const {
    return output_ && !clip.name.empty() ? output_->ClipLength(clip) : 0;
}

void AudioSource::Play() {
    if (clip.name.empty())
        return;
    remaining_ = ClipLength();
    // Copied, so changing loop later has no effect until the next Play. A looping clip counts as
    // playing even after its countdown reaches 0.
    looping_ = loop;
    if (output_)
        output_->Play(*this, clip, loop);
}

void AudioSource::Stop() {
    remaining_ = 0;
    looping_ = false;
    if (output_)
        output_->Stop(*this);
}

void AudioSource::PlayOneShot(const Clip& shot) {
    if (shot.name.empty() || !output_)
        return;
    double length = output_->ClipLength(shot);
    // The slot that ends soonest takes the new shot when all are busy.
    auto slot = std::min_element(oneShots_.begin(), oneShots_.end());
    *slot = length;
    output_->PlayOneShot(*this, shot);
}

bool AudioSource::IsPlaying() const {
    return looping_ || remaining_ > 0 ||
           std::any_of(oneShots_.begin(), oneShots_.end(), [](double r) { return r > 0; });
}

void AudioSource::Tick(const TickContext& context) {
    // Sound plays in real time.
    if (remaining_ > 0)
        remaining_ = std::max(0.0, remaining_ - context.realDeltaTime);
    for (auto& r : oneShots_)
        if (r > 0)
            r = std::max(0.0, r - context.realDeltaTime);
}

} // namespace engine
