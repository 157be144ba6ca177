/*
 * Finds clip lengths in WAV files and caches them by clip name.
 */
#include "backends/headless/SilentAudio.h"

#include "platform/WavInfo.h"

namespace headless {

double SilentAudio::ClipLength(const engine::Clip& clip) {
    auto it = lengths_.find(clip.name);
    if (it != lengths_.end())
        return it->second;
    // An unreadable length counts as 0 and is cached too.
    double length = platform::WavLength(folder_ / clip.name).value_or(0);
    lengths_.emplace(clip.name, length);
    return length;
}

} // namespace headless
