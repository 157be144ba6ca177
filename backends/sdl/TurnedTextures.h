#pragma once
#include <SDL2/SDL_render.h>

#include <array>
#include <vector>

namespace sdl {

// A picture turned to each of Steps angles, made into textures over the first frames it is drawn
// turned, each turn only as large as the pixels it covers (a round puff of dust turned takes no more room
// than unturned): a turned particle is then a scaled copy of the nearest turn. SDL's software renderer
// would otherwise copy, scale, turn and free surfaces for every turned draw, every frame.
class TurnedTextures {
public:
    // 64 turns of 5.625 degrees: a particle spinning at its fastest (360 degrees a second) takes about
    // one turn a frame, and a corner 15 pixels from the centre lands within 0.8 pixels of its exact place.
    static constexpr int Steps = 64;
    // Turns made a frame, so the first frame of a burst does not pay for them all.
    static constexpr int StepsPerFrame = 8;
    static_assert(Steps % StepsPerFrame == 0, "each frame makes a whole row of turns");

    explicit TurnedTextures(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TurnedTextures() { Clear(); }
    TurnedTextures(const TurnedTextures&) = delete;
    TurnedTextures& operator=(const TurnedTextures&) = delete;

    // Where the turn of a picture nearest an angle lies: src in texture, around the pixels the turned
    // picture covers (none when it covers none), with the picture's centre at centreX, centreY (texture
    // pixels).
    struct Turn {
        SDL_Texture* texture = nullptr;
        SDL_Rect src{};
        float centreX = 0, centreY = 0;
        int step = 0;
    };
    // texture turned by angle degrees clockwise, to the nearest step; false while its turns are being
    // made (from the first call on, by Advance) or when the renderer cannot draw into a texture: the
    // caller turns as it draws.
    bool Get(SDL_Texture* texture, float angle, Turn& turn);
    // Once a frame, after drawing: makes the next turns of the pictures asked for.
    void Advance();
    // Forgets them all, when a texture they were made from may be gone.
    void Clear();
    // Whether turns of texture are held or being made.
    bool MadeFrom(const SDL_Texture* texture) const;

private:
    struct Entry {
        SDL_Texture* source = nullptr;
        // The turns made in each frame, side by side; drawn from once all are made.
        std::array<SDL_Texture*, Steps / StepsPerFrame> rows{};
        int width = 0, height = 0; // of the source
        int pad = 0;               // around the picture in a cell, room for its corners at any turn
        int made = 0;
        SDL_Texture* cell = nullptr;             // where each is turned and read back, while they are made
        std::vector<Uint32> pixels;              // what this frame's cover, one after the other
        std::array<SDL_Rect, Steps> covered{};   // in the cell while made, then in its row
        std::array<SDL_FPoint, Steps> centres{}; // of the picture in its row
    };
    void MakeSome(Entry& entry);
    // Keeps the turns made from first on as a row texture of their own.
    bool Keep(Entry& entry, int first);

    SDL_Renderer* renderer_;
    std::vector<Entry> entries_;
    bool failed_ = false;
};

} // namespace sdl
