#include "backends/sdl/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "backends/sdl/FillGeometry.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Particles.h"
#include "engine/World.h"

namespace sdl {

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.f;

Uint8 Channel(float value) {
    return static_cast<Uint8>(std::lround(engine::Clamp01(value) * 255.f));
}

SDL_Color ToColour(const engine::Color& c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

engine::Color Mix(const engine::Color& a, const engine::Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

int Pixels(float size) {
    return static_cast<int>(std::lround(size));
}

Look LookOf(const engine::Image& image) {
    return image.material && *image.material == "locked" ? Look::Locked : Look::Normal;
}

void SetTextureColour(SDL_Texture* texture, SDL_Color colour, bool opaque) {
    SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(texture, colour.a);
    // Opaque pictures at full alpha are copied without blending: much cheaper in the software renderer.
    SDL_SetTextureBlendMode(texture, opaque && colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

} // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, const std::filesystem::path& artFolder,
                             const std::filesystem::path& fontFile, LogLine log, PictureOptions pictures)
    : renderer_(renderer), pictures_(renderer, artFolder, log, std::move(pictures)),
      texts_(renderer, fontFile, log) {}

SceneRenderer::~SceneRenderer() {
    if (frame_)
        SDL_DestroyTexture(frame_);
}

void SceneRenderer::Draw(const engine::World& world, const Letterbox& box, const Overlay* overlay) {
    box_ = box;
    area_ = box_.Area();
    SDL_Texture* frame = Frame(box_.width, box_.height);
    if (frame) {
        // What this frame would draw, only noted (the pictures it needs are made together at the end,
        // the texts as they come); a texture freed since may have left its address to another, so the
        // counts of frees count too.
        noting_ = true;
        fingerprint_ = {};
        Noted(box_.width, box_.height, box_.scale, box_.offsetX, box_.offsetY);
        pictures_.BeginBatch();
        DrawRoots(world);
        pictures_.FinishBatch();
        noting_ = false;
        const uint64_t freed[] = {pictures_.Freed(), texts_.Freed(), overlay ? overlay->fingerprint : 0};
        Note(freed, sizeof freed);
    }
    if (!frame || !frameDrawn_ || fingerprint_.Value() != drawnFingerprint_) {
        if (frame)
            SDL_SetRenderTarget(renderer_, frame);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderSetClipRect(renderer_, &area_);
        DrawRoots(world);
        SDL_RenderSetClipRect(renderer_, nullptr);
        if (overlay && overlay->draw)
            overlay->draw();
        drawnFingerprint_ = fingerprint_.Value();
        frameDrawn_ = frame != nullptr;
    }
    if (frame) {
        // Into the part of the output the frame was composed for (all of it, unless the window on the
        // screen is smaller than the renderer holds).
        SDL_SetRenderTarget(renderer_, nullptr);
        const SDL_Rect target{0, 0, box_.width, box_.height};
        SDL_RenderCopy(renderer_, frame, nullptr, &target);
    }
    pictures_.EndFrame();
    texts_.EndFrame();
}

void SceneRenderer::DrawRoots(const engine::World& world) {
    for (const auto& root : world.Roots())
        DrawObject(*root, {0, 0});
}

SDL_Texture* SceneRenderer::Frame(int width, int height) {
    if (frame_ && frameWidth_ == width && frameHeight_ == height)
        return frame_;
    if (frame_)
        SDL_DestroyTexture(frame_);
    frame_ = nullptr;
    frameDrawn_ = false;
    if (frameFailed_)
        return nullptr;
    // In the window's own pixel format, so the copy to it converts nothing.
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    Uint32 format = window ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
    if (format == SDL_PIXELFORMAT_UNKNOWN)
        format = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_RenderTargetSupported(renderer_))
        frame_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!frame_) {
        frameFailed_ = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    frameWidth_ = width;
    frameHeight_ = height;
    return frame_;
}

void SceneRenderer::Note(const void* bytes, size_t size) {
    fingerprint_.Add(bytes, size);
}

void SceneRenderer::DrawObject(const engine::GameObject& object, engine::Vec2 origin) {
    if (!object.ActiveSelf() || object.IsBeingDestroyed())
        return;
    engine::Vec2 position{origin.x + object.position.x, origin.y + object.position.y};
    Placement at{box_.X(position.x),
                 box_.Y(position.y),
                 object.size.x * std::abs(object.scale.x) * box_.scale,
                 object.size.y * std::abs(object.scale.y) * box_.scale,
                 -object.rotation,
                 object.scale.x < 0,
                 object.scale.y < 0};
    for (const auto& component : object.Components()) {
        if (const auto* image = dynamic_cast<const engine::Image*>(component.get()))
            DrawImage(*image, at);
        else if (const auto* label = dynamic_cast<const engine::Label*>(component.get()))
            DrawLabel(*label, object, at);
        else if (const auto* particles = dynamic_cast<const engine::Particles*>(component.get()))
            DrawParticles(*particles, object, position);
    }
    for (size_t i = 0; i < object.ChildCount(); ++i)
        DrawObject(*object.Child(i), position);
}

bool SceneRenderer::OutsideArea(float cx, float cy, float halfW, float halfH, float angle) const {
    if (angle != 0)
        halfW = halfH = std::hypot(halfW, halfH);
    return cx + halfW < static_cast<float>(area_.x) || cx - halfW > static_cast<float>(area_.x + area_.w) ||
           cy + halfH < static_cast<float>(area_.y) || cy - halfH > static_cast<float>(area_.y + area_.h);
}

void SceneRenderer::DrawImage(const engine::Image& image, const Placement& placement) {
    // A mirrored picture (a plank's right half) flips on top of any flip its scale gives.
    Placement at = placement;
    at.flipX = placement.flipX != image.flipX;
    SDL_Color colour = ToColour(image.color);
    float fill = image.Fill();
    if (colour.a == 0 || fill <= 0 || at.w < 0.5f || at.h < 0.5f ||
        OutsideArea(at.cx, at.cy, at.w / 2, at.h / 2, at.angle))
        return;
    Look look = LookOf(image);
    const Sprite* sprite = nullptr;
    if (!image.picture.name.empty()) {
        sprite =
            pictures_.Get(image.picture.name, look, std::max(1, Pixels(at.w)), std::max(1, Pixels(at.h)));
        if (!sprite)
            return;
    } else if (look == Look::Locked) {
        colour = {static_cast<Uint8>(colour.r / 2), static_cast<Uint8>(colour.g / 2),
                  static_cast<Uint8>(colour.b / 2), colour.a};
    }
    if (image.fillMethod == engine::FillMethod::Radial && fill < 1) {
        DrawRadial(sprite, at, fill, colour);
        return;
    }
    FillRect part = LinearFill(image.fillMethod, fill);
    DrawQuad(sprite, at, part.u0, part.v0, part.u1, part.v1, colour);
}

void SceneRenderer::DrawQuad(const Sprite* sprite, const Placement& at, float u0, float v0, float u1,
                             float v1, SDL_Color colour) {
    // The part's edges in the object's frame, mirrored by a negative scale.
    float du0 = at.flipX ? 1 - u1 : u0, du1 = at.flipX ? 1 - u0 : u1;
    float dv0 = at.flipY ? 1 - v1 : v0, dv1 = at.flipY ? 1 - v0 : v1;
    if (at.angle == 0 && !at.flipX && !at.flipY) {
        // Whole pixels, sized as the picture was rasterised, so the copy is a plain unscaled blit.
        int x0 = Pixels(at.cx - at.w / 2), y0 = Pixels(at.cy - at.h / 2), w = Pixels(at.w), h = Pixels(at.h);
        SDL_Rect dst{x0 + Pixels(du0 * static_cast<float>(w)), y0 + Pixels(dv0 * static_cast<float>(h)), 0,
                     0};
        dst.w = x0 + Pixels(du1 * static_cast<float>(w)) - dst.x;
        dst.h = y0 + Pixels(dv1 * static_cast<float>(h)) - dst.y;
        if (dst.w <= 0 || dst.h <= 0)
            return;
        if (!sprite) {
            if (Noted('f', dst, colour))
                return;
            SDL_SetRenderDrawBlendMode(renderer_, colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
            SDL_RenderFillRect(renderer_, &dst);
            return;
        }
        auto tw = static_cast<float>(sprite->width), th = static_cast<float>(sprite->height);
        SDL_Rect src{Pixels(u0 * tw), Pixels(v0 * th), 0, 0};
        src.w = std::max(1, Pixels(u1 * tw) - src.x);
        src.h = std::max(1, Pixels(v1 * th) - src.y);
        if (Noted('c', sprite->texture, src, dst, colour, sprite->opaque))
            return;
        SetTextureColour(sprite->texture, colour, sprite->opaque);
        SDL_RenderCopy(renderer_, sprite->texture, &src, &dst);
        return;
    }
    SDL_FRect dst{at.cx + (du0 - 0.5f) * at.w, at.cy + (dv0 - 0.5f) * at.h, (du1 - du0) * at.w,
                  (dv1 - dv0) * at.h};
    if (dst.w <= 0 || dst.h <= 0)
        return;
    if (sprite) {
        auto tw = static_cast<float>(sprite->width), th = static_cast<float>(sprite->height);
        SDL_Rect src{Pixels(u0 * tw), Pixels(v0 * th), 0, 0};
        src.w = std::max(1, Pixels(u1 * tw) - src.x);
        src.h = std::max(1, Pixels(v1 * th) - src.y);
        SDL_FPoint centre{at.cx - dst.x, at.cy - dst.y};
        int flip = (at.flipX ? SDL_FLIP_HORIZONTAL : 0) | (at.flipY ? SDL_FLIP_VERTICAL : 0);
        if (Noted('x', sprite->texture, src, dst, at.angle, centre, flip, colour))
            return;
        SetTextureColour(sprite->texture, colour, false);
        SDL_RenderCopyExF(renderer_, sprite->texture, &src, &dst, at.angle, &centre,
                          static_cast<SDL_RendererFlip>(flip));
        return;
    }
    // A plain coloured rectangle, turned: two triangles.
    float c = std::cos(at.angle * kDegrees), s = std::sin(at.angle * kDegrees);
    auto corner = [&](float x, float y) {
        float lx = x - at.cx, ly = y - at.cy;
        return SDL_Vertex{{at.cx + lx * c - ly * s, at.cy + lx * s + ly * c}, colour, {0, 0}};
    };
    std::array<SDL_Vertex, 6> v = {
        corner(dst.x, dst.y), corner(dst.x + dst.w, dst.y),         corner(dst.x + dst.w, dst.y + dst.h),
        corner(dst.x, dst.y), corner(dst.x + dst.w, dst.y + dst.h), corner(dst.x, dst.y + dst.h)};
    if (Noted('g', v))
        return;
    SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

void SceneRenderer::DrawRadial(const Sprite* sprite, const Placement& at, float fill, SDL_Color colour) {
    FillFan fan = RadialFill(fill);
    if (fan.count < 3)
        return;
    float c = std::cos(at.angle * kDegrees), s = std::sin(at.angle * kDegrees);
    float sx = at.flipX ? -1.f : 1.f, sy = at.flipY ? -1.f : 1.f;
    auto vertex = [&](engine::Vec2 p) {
        float lx = (p.x - 0.5f) * at.w * sx, ly = (p.y - 0.5f) * at.h * sy;
        return SDL_Vertex{{at.cx + lx * c - ly * s, at.cy + lx * s + ly * c}, colour, {p.x, p.y}};
    };
    std::array<SDL_Vertex, 3 * 5> v{};
    int n = 0;
    for (int i = 1; i + 1 < fan.count; ++i) {
        v[static_cast<size_t>(n++)] = vertex(fan.points[0]);
        v[static_cast<size_t>(n++)] = vertex(fan.points[static_cast<size_t>(i)]);
        v[static_cast<size_t>(n++)] = vertex(fan.points[static_cast<size_t>(i + 1)]);
    }
    SDL_Texture* texture = sprite ? sprite->texture : nullptr;
    if (Noted('r', texture, v, n))
        return;
    if (sprite) {
        // The vertices carry the colour.
        SetTextureColour(texture, {255, 255, 255, 255}, false);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(renderer_, texture, v.data(), n, nullptr, 0);
}

void SceneRenderer::DrawLabel(const engine::Label& label, const engine::GameObject& object,
                              const Placement& at) {
    SDL_Color colour = ToColour(label.color);
    int pixelSize = Pixels(label.fontSize * std::abs(object.scale.y) * box_.scale);
    if (colour.a == 0 || label.text.empty() || pixelSize < 1)
        return;
    // Every label keeps to its box: a text too long for it is drawn smaller, never past its edges.
    pixelSize = texts_.FitSize(label.text, pixelSize, static_cast<int>(at.w), static_cast<int>(at.h));
    const TextSprite* text = texts_.Get(label.text, pixelSize, label.align);
    if (!text)
        return;
    float k = static_cast<float>(pixelSize) / static_cast<float>(text->pixelSize);
    float tw = static_cast<float>(text->width) * k, th = static_cast<float>(text->height) * k;
    // A size measured once and scaled can be a pixel off the one rendered; the box still holds.
    if (at.w > 0 && tw > at.w) {
        th *= at.w / tw;
        tw = at.w;
    }
    float left = at.cx - tw / 2;
    if (label.align == engine::TextAlign::Left)
        left = at.cx - at.w / 2;
    else if (label.align == engine::TextAlign::Right)
        left = at.cx + at.w / 2 - tw;
    float top = at.cy - th / 2;
    if (OutsideArea(left + tw / 2, at.cy, tw / 2, th / 2, at.angle))
        return;
    if (at.angle == 0) {
        SDL_Rect dst{Pixels(left), Pixels(top), Pixels(tw), Pixels(th)};
        if (Noted('t', text->texture, dst, colour))
            return;
        SetTextureColour(text->texture, colour, false);
        SDL_RenderCopy(renderer_, text->texture, nullptr, &dst);
        return;
    }
    SDL_FRect dst{left, top, tw, th};
    SDL_FPoint centre{at.cx - left, at.cy - top};
    if (Noted('u', text->texture, dst, at.angle, centre, colour))
        return;
    SetTextureColour(text->texture, colour, false);
    SDL_RenderCopyExF(renderer_, text->texture, nullptr, &dst, at.angle, &centre, SDL_FLIP_NONE);
}

void SceneRenderer::DrawParticles(const engine::Particles& particles, const engine::GameObject& object,
                                  engine::Vec2 origin) {
    const auto& alive = particles.Alive();
    if (alive.empty())
        return;
    const engine::ParticleEffect& e = particles.effect;
    float scale = std::abs(object.scale.x) * box_.scale;
    // One raster size per effect, at its largest: particles grow and shrink by scaling it.
    int largest = std::max(1, static_cast<int>(std::ceil(std::max(e.sizeStart, e.sizeEnd) * scale)));
    const Sprite* sprite =
        e.picture.name.empty() ? nullptr : pictures_.Get(e.picture.name, Look::Normal, largest, largest);
    if (!e.picture.name.empty() && !sprite)
        return;
    for (const auto& p : alive) {
        float t = p.life > 0 ? engine::Clamp01(p.age / p.life) : 1;
        float size = (e.sizeStart + (e.sizeEnd - e.sizeStart) * t) * scale;
        SDL_Color colour = ToColour(Mix(e.colorStart, e.colorEnd, t));
        if (size < 0.5f || colour.a == 0)
            continue;
        Placement at{box_.X(origin.x + p.position.x),
                     box_.Y(origin.y + p.position.y),
                     size,
                     size,
                     -p.rotation,
                     false,
                     false};
        if (OutsideArea(at.cx, at.cy, size / 2, size / 2, at.angle))
            continue;
        DrawQuad(sprite, at, 0, 0, 1, 1, colour);
    }
}

} // namespace sdl
