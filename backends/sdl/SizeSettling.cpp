/*
 * Counts, for each size asked for, the consecutive frames it was asked in, and reuses the slot
 * least recently asked for when a new one comes.
 */
#include "backends/sdl/SizeSettling.h"

namespace sdl {

bool SizeSettling::Settled(const void* owner, int variant, int width, int height) {
    Request* oldest = &requests_[0];
    for (auto& r : requests_) {
        if (r.owner == owner && r.variant == variant && r.width == width && r.height == height) {
            // Asked in frames 5, 6 and 7, a size counts 1, 2, 3 and settles; asking twice in one
            // frame counts once.
            if (r.lastFrame + 1 == frame_)
                ++r.frames;
            else if (r.lastFrame != frame_)
                r.frames = 1;
            r.lastFrame = frame_;
            return r.frames >= FramesToSettle;
        }
        if (r.lastFrame < oldest->lastFrame)
            oldest = &r;
    }
    *oldest = {owner, variant, width, height, frame_, 1};
    return FramesToSettle <= 1;
}

} // namespace sdl
