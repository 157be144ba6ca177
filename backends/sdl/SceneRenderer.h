#pragma once
#include <SDL2/SDL_render.h>

#include <filesystem>

#include "backends/sdl/Letterbox.h"
#include "backends/sdl/LogLine.h"
#include "backends/sdl/PictureCache.h"
#include "backends/sdl/TextCache.h"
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
// top), letterboxed into the target with black bars. Hidden subtrees are skipped whole; objects
// outside the layout's rectangle are not drawn.
class SceneRenderer {
public:
    SceneRenderer(SDL_Renderer* renderer, const std::filesystem::path& artFolder,
                  const std::filesystem::path& fontFile, LogLine log);

    // Clears the width x height target and draws the world into it; the caller presents.
    void Draw(const engine::World& world, int width, int height);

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

    SDL_Renderer* renderer_;
    PictureCache pictures_;
    TextCache texts_;
    Letterbox box_;
    SDL_Rect area_{};
};

} // namespace sdl
