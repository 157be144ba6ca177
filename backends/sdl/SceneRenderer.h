#pragma once
#include <SDL2/SDL_render.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "backends/sdl/Letterbox.h"
#include "backends/sdl/LogLine.h"
#include "backends/sdl/PictureCache.h"
#include "backends/sdl/TextCache.h"
#include "engine/Fnv1a.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
class Image;
class Label;
class Particles;
class World;
} // namespace engine

namespace sdl {

// Draws the engine's object tree as it stands after the frame's animation phase: pictures (tinted,
// filled, darkened when locked), labels and particles of every shown object, in tree order (later on
// top), letterboxed into the target's view with black bars. Hidden subtrees are skipped whole; objects
// outside the layout's rectangle are not drawn.
//
// The scene is composed in a texture of the target's size and copied to the target: a frame that would
// draw exactly what the last one drew is only copied, so a screen standing still (an idle menu, a
// paused game) costs one copy a frame, not a redraw. Without render targets every frame is drawn.
class SceneRenderer {
public:
    SceneRenderer(SDL_Renderer* renderer, const std::filesystem::path& artFolder,
                  const std::filesystem::path& fontFile, LogLine log, PictureOptions pictures = {});
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears the width x height target and draws the world into it; the caller presents.
    // What is drawn over the scene into the same composed frame (the local services' screens): it
    // is drawn again only when its fingerprint, or the scene, changed.
    struct Overlay {
        uint64_t fingerprint = 0;
        std::function<void()> draw;
    };
    void Draw(const engine::World& world, int width, int height, const Overlay* overlay = nullptr) {
        Draw(world, Letterbox::Fit(width, height), overlay);
    }
    // The same into the view a letterbox gives (a window less its banner strip).
    void Draw(const engine::World& world, const Letterbox& box, const Overlay* overlay = nullptr);
    // The labels' texts, for what the window draws over the scene in the same font.
    TextCache& Texts() { return texts_; }

private:
    struct Placement {
        float cx, cy;      // centre, target pixels
        float w, h;        // size, target pixels
        float angle;       // degrees clockwise on screen
        bool flipX, flipY; // negative scale
    };
    void DrawObject(const engine::GameObject& object, engine::Vec2 origin);
    void DrawImage(const engine::Image& image, const Placement& at);
    void DrawLabel(const engine::Label& label, const engine::GameObject& object, const Placement& at);
    void DrawParticles(const engine::Particles& particles, const engine::GameObject& object,
                       engine::Vec2 origin);
    void DrawRadial(const Sprite* sprite, const Placement& at, float fill, SDL_Color colour);
    void DrawQuad(const Sprite* sprite, const Placement& at, float u0, float v0, float u1, float v1,
                  SDL_Color colour);
    bool OutsideArea(float cx, float cy, float halfW, float halfH, float angle) const;
    void DrawRoots(const engine::World& world);
    // The composed frame for a width x height target; null when the renderer cannot draw into one.
    SDL_Texture* Frame(int width, int height);
    // While noting, the drawing steps only add what they would draw to the frame's fingerprint.
    void Note(const void* bytes, size_t size);
    template <class... T> bool Noted(const T&... parts) {
        if (noting_)
            (Note(&parts, sizeof parts), ...);
        return noting_;
    }

    SDL_Renderer* renderer_;
    PictureCache pictures_;
    TextCache texts_;
    Letterbox box_;
    SDL_Rect area_{};
    bool noting_ = false;
    engine::Fnv1a fingerprint_; // of what this frame draws
    uint64_t drawnFingerprint_ = 0;
    SDL_Texture* frame_ = nullptr;
    int frameWidth_ = 0, frameHeight_ = 0;
    bool frameDrawn_ = false, frameFailed_ = false;
};

} // namespace sdl
