#pragma once
#include <array>
#include <cstdint>

namespace sdl {

// Decides when a picture or text asked for at a new pixel size is worth rasterising at that size: once
// the same size has been asked for in a few consecutive frames. While a size keeps changing (a scale
// tween, a window being dragged larger) the caches draw the nearest size they already have, scaled,
// instead of rasterising a new texture every frame. Fixed storage: asking allocates nothing.
class SizeSettling {
public:
    static constexpr int FramesToSettle = 3;

    // Counts this frame's request for (owner, variant, width, height); true once it has settled.
    bool Settled(const void* owner, int variant, int width, int height);
    void NextFrame() { ++frame_; }

private:
    struct Request {
        const void* owner = nullptr;
        int variant = 0, width = 0, height = 0;
        uint64_t lastFrame = 0;
        int frames = 0;
    };
    std::array<Request, 64> requests_{};
    uint64_t frame_ = 1;
};

} // namespace sdl
