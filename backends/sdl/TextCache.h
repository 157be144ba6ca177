#pragma once
#include <SDL2/SDL_render.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "backends/sdl/LogLine.h"
#include "backends/sdl/SizeSettling.h"
#include "engine/Label.h"

namespace sdl {

struct TextSprite {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    int pixelSize = 0; // the font size it was rendered at
};

// Label texts rendered with SDL_ttf into textures, in white (the label's colour and alpha are applied
// when drawn, so a fade renders nothing new), cached by (text, pixel size, alignment of its lines).
// Texts change (a score counting up), so a text not drawn for a couple of seconds is freed.
class TextCache {
public:
    TextCache(SDL_Renderer* renderer, std::filesystem::path fontFile, LogLine log);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Null for an empty text or when the font cannot be opened (reported once). Lines break at '\n'.
    const TextSprite* Get(std::string_view text, int pixelSize, engine::TextAlign align);
    // The largest size up to pixelSize at which the text's lines fit a maxWidth x maxHeight box, so a
    // text longer than its label's box shrinks instead of spilling over (a limit of 0 or less is none).
    // Measured once per text and scaled, so a size that changes every frame opens no new font.
    int FitSize(std::string_view text, int pixelSize, int maxWidth, int maxHeight);
    void EndFrame();
    size_t TextureCount() const;
    // Textures freed so far: a texture made after one was freed may reuse its address.
    uint64_t Freed() const { return freed_; }
    // Answers so far drawn from another size than the one asked for, while that one settles.
    uint64_t StandIns() const { return standIns_; }

    static constexpr int MaxPixelSize = 1024;

private:
    struct Variant {
        TextSprite sprite;
        engine::TextAlign align = engine::TextAlign::Center;
        uint64_t lastUsed = 0;
    };
    struct Entry {
        std::vector<Variant> variants;
        uint64_t lastUsed = 0;
        bool failed = false; // SDL_ttf refused it: not tried again while it stays on screen
        // The text's extent per pixel of font size, once measured (0 until then).
        float widthPerPixel = 0, heightPerPixel = 0;
    };
    TTF_Font* Font(int pixelSize);
    Entry& EntryFor(std::string_view text);
    bool Measure(std::string_view text, Entry& entry, int pixelSize);
    Variant* Render(std::string_view text, Entry& entry, int pixelSize, engine::TextAlign align);

    SDL_Renderer* renderer_;
    std::filesystem::path fontFile_;
    LogLine log_;
    SDL_ScaleMode scaleMode_ = SDL_ScaleModeNearest;
    bool fontFailed_ = false;
    // One face for every size, set to the size in use: each face opened keeps its own tables and glyphs.
    TTF_Font* font_ = nullptr;
    int fontSize_ = 0;
    std::map<std::string, Entry, std::less<>> entries_;
    std::string scratch_; // a text with its terminating zero for SDL_ttf, reused
    SizeSettling settling_;
    uint64_t frame_ = 1;
    uint64_t freed_ = 0;
    uint64_t standIns_ = 0;
};

} // namespace sdl
