#pragma once
#include <SDL2/SDL_render.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "backends/sdl/ItemHash.h"
#include "backends/sdl/Letterbox.h"
#include "backends/sdl/LogLine.h"
#include "backends/sdl/MirroredTextures.h"
#include "backends/sdl/PictureCache.h"
#include "backends/sdl/TextCache.h"
#include "backends/sdl/TurnedTextures.h"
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
// Each frame first notes what it would draw (a fingerprint of every picture, text, rectangle, colour
// and turn, in order; a texture by what it shows, not only by its address, which may be a freed one's).
// A frame that would draw exactly what the last drawn one did is not drawn at all: the caller keeps the
// picture it has (an idle menu, a paused game cost a walk of the tree, not a redraw). The longest run of
// items at the bottom of the list that has stood still for a few frames (the background, the gate, the
// post) is composed once into a texture of the target's size, and a frame copies it and draws only what
// lies above; it is composed again when one of them changes, when a longer run has stood still, or when
// the target's size changes, and not held while what it holds is gone and the new still part is not
// composed yet. Without render targets every item is drawn every frame.
//
// SDL's software renderer draws into the window's own pixels, which stay as they were drawn: there a
// frame where only parts changed (two fists over a still menu) redraws only the rectangles around the
// items that changed, old places and new, clipped to them.
class SceneRenderer {
public:
    SceneRenderer(SDL_Renderer* renderer, const std::filesystem::path& artFolder,
                  const std::filesystem::path& fontFile, LogLine log, PictureOptions pictures = {});
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // What is drawn over the scene (the local services' screens): it counts as changed when its
    // fingerprint does. area: the pixels it can touch (none: anywhere); a frame that redraws only a
    // part away from them leaves it as it was drawn.
    struct Overlay {
        uint64_t fingerprint = 0;
        std::function<void()> draw;
        std::optional<SDL_Rect> area;
    };
    // Draws the world into the width x height target when it would differ from the last frame drawn,
    // or after Invalidate; true when it drew (the caller presents then, and only then).
    bool Draw(const engine::World& world, int width, int height, const Overlay* overlay = nullptr) {
        return Draw(world, Letterbox::Fit(width, height), overlay);
    }
    // The same into the view a letterbox gives (a window less its banner strip).
    bool Draw(const engine::World& world, const Letterbox& box, const Overlay* overlay = nullptr);
    // The next Draw draws whatever it holds: the target lost or may have lost its picture (an expose, a
    // resize, a focus change).
    void Invalidate() { drawnValid_ = false; }
    // Frames the composed layer was made for (how often the still part had to be redrawn).
    uint64_t LayersComposed() const { return layersComposed_; }
    // Whether a composed layer is held: it is let go once what it holds has left the scene, until the
    // new still part is composed.
    bool HoldsLayer() const { return layer_ != nullptr; }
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
    // src of texture copied unscaled to dst, the pixels in core (texture pixels, opaque) without blending.
    void DrawAroundCore(SDL_Texture* texture, const SDL_Rect& core, const SDL_Rect& src, const SDL_Rect& dst,
                        SDL_Color colour);
    // A whole picture turned, from its nearest turn made once; false when there is none to copy.
    bool DrawTurned(const Sprite& sprite, const Placement& at, SDL_Color colour);
    // The mirrored and turned copies forget pictures freed since they were made: a freed texture's
    // address may be a new one's now.
    void ForgetFreedCopies();
    bool OutsideArea(float cx, float cy, float halfW, float halfH, float angle) const;
    void DrawRoots(const engine::World& world);
    // Draws the items numbered [from, until) of the list the noting pass made, into the current target.
    void DrawItems(const engine::World& world, size_t from, size_t until);
    // The composed layer for a width x height target; null when the renderer cannot draw into one.
    SDL_Texture* Layer(int width, int height);
    // Noting, the drawing steps only add what they would draw to the frame's list and are skipped;
    // drawing, a step is skipped when its number is outside the range being drawn, or when it misses
    // the part being redrawn. bounds: the pixels the step can touch.
    template <class... T> bool Skip(const SDL_Rect& bounds, char kind, const T&... parts) {
        if (noting_) {
            ItemHash item;
            item.Add(content_);
            item.Add(kind);
            (item.Add(parts), ...);
            Note(item.Value(), bounds);
            return true;
        }
        const size_t index = drawIndex_++;
        return index < drawFrom_ || index >= drawUntil_ ||
               (patching_ && !SDL_HasIntersection(&bounds, &patch_));
    }
    void Note(uint64_t item, const SDL_Rect& bounds);
    // What the texture being drawn shows, for the items' fingerprints: a texture's address alone may
    // be a freed one's, reused.
    void ShowsPicture(std::string_view name, Look look, const Sprite* sprite);
    void ShowsText(std::string_view text, engine::TextAlign align, const TextSprite& sprite);
    // The rectangles around what differs between this frame's items and the last's (a few, apart: the
    // fists at the bottom, the score at the top, the bursts of a strike in between; eight fit a burst's
    // particles more closely than four, and redraw less of the planks and the layer under them); false
    // when they are not worth redrawing alone.
    struct Parts {
        std::array<SDL_Rect, 8> rects{};
        size_t count = 0;
    };
    bool ChangedParts(size_t shared, Parts& parts) const;
    // A fingerprint of the list's first count items, with the view they are placed in.
    uint64_t PrefixFingerprint(size_t count) const;

    SDL_Renderer* renderer_;
    PictureCache pictures_;
    TextCache texts_;
    MirroredTextures mirrored_;
    TurnedTextures turned_;
    uint64_t copiesFreed_ = 0;    // the pictures' frees when the copies were last checked
    bool turnsBySurface_ = false; // SDL's software renderer: a turned copy makes and frees surfaces
    Letterbox box_;
    SDL_Rect area_{};
    bool noting_ = false;
    size_t drawIndex_ = 0, drawFrom_ = 0, drawUntil_ = 0;
    // This frame's items and the last frame's, with the pixels each can touch.
    std::vector<uint64_t> items_, lastItems_;
    std::vector<SDL_Rect> bounds_, lastBounds_;
    std::array<size_t, 4> shared_{}; // over the last frames, each against the one before
    size_t sharedAt_ = 0;
    bool keepsPixels_ = false; // what was drawn stays in the target after presenting
    uint64_t content_ = 0;     // what the texture of the steps being noted shows
    bool patching_ = false;
    SDL_Rect patch_{};
    uint64_t drawnSetting_ = 0; // of the last frame drawn: its view and its overlay
    bool drawnValid_ = false;   // the target holds what the last list noted draws, in drawnSetting_
    SDL_Texture* layer_ = nullptr;
    int layerWidth_ = 0, layerHeight_ = 0;
    size_t layerCount_ = 0;   // items composed in it
    uint64_t layerPrint_ = 0; // PrefixFingerprint(layerCount_) when it was composed
    bool layerFailed_ = false;
    uint64_t layersComposed_ = 0;
};

} // namespace sdl
