#include "backends/sdl/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "backends/sdl/FillGeometry.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Particles.h"
#include "engine/World.h"

namespace sdl {

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.f;

// Whether the noting pass draws the object and looks under it; the kept list checks the same.
bool Shown(const engine::GameObject& object) {
    return object.ActiveSelf() && !object.IsBeingDestroyed();
}

// std::lround's whole number (halves away from zero) without its call into the maths library: the
// noting pass rounds a dozen values for every item of every frame. Far beyond any target it stops at
// about two billion, where a conversion to int would be undefined.
int Pixels(float size) {
    const double value = size;
    const double bounded = value > -2e9 ? (value < 2e9 ? value : 2e9) : -2e9;
    return static_cast<int>(bounded < 0 ? bounded - 0.5 : bounded + 0.5);
}

Uint8 Channel(float value) {
    return static_cast<Uint8>(Pixels(engine::Clamp01(value) * 255.f));
}

// The whole pixels a drawing can touch, a pixel wider each way for the rounding of its edges.
SDL_Rect Around(const SDL_Rect& r) {
    return {r.x - 1, r.y - 1, r.w + 2, r.h + 2};
}

template <class Points> SDL_Rect AroundPoints(const Points& points, size_t count) {
    float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (size_t i = 1; i < count; ++i) {
        x0 = std::min(x0, points[i].x), x1 = std::max(x1, points[i].x);
        y0 = std::min(y0, points[i].y), y1 = std::max(y1, points[i].y);
    }
    const int left = static_cast<int>(std::floor(x0)), top = static_cast<int>(std::floor(y0));
    return Around({left, top, static_cast<int>(std::ceil(x1)) - left, static_cast<int>(std::ceil(y1)) - top});
}

// dst turned by angle degrees about centre (relative to dst).
SDL_Rect AroundTurned(const SDL_FRect& dst, float angle, SDL_FPoint centre) {
    const float c = std::cos(angle * kDegrees), s = std::sin(angle * kDegrees);
    const float px = dst.x + centre.x, py = dst.y + centre.y;
    std::array<SDL_FPoint, 4> corners{};
    const float xs[] = {dst.x, dst.x + dst.w}, ys[] = {dst.y, dst.y + dst.h};
    for (size_t i = 0; i < 4; ++i) {
        const float lx = xs[i % 2] - px, ly = ys[i / 2] - py;
        corners[i] = {px + lx * c - ly * s, py + lx * s + ly * c};
    }
    // The software renderer turns into a surface of its own rounding: a pixel more.
    const SDL_Rect r = AroundPoints(corners, corners.size());
    return {r.x - 1, r.y - 1, r.w + 2, r.h + 2};
}

template <size_t N> SDL_Rect AroundVertices(const std::array<SDL_Vertex, N>& v, size_t count) {
    std::array<SDL_FPoint, N> points{};
    for (size_t i = 0; i < count; ++i)
        points[i] = v[i].position;
    return AroundPoints(points, count);
}

SDL_Color ToColour(const engine::Color& c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

engine::Color Mix(const engine::Color& a, const engine::Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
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
      texts_(renderer, fontFile, log), mirrored_(renderer), scaled_(renderer), turned_(renderer) {
    SDL_RendererInfo info{};
    turnsBySurface_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0;
    keepsPixels_ = turnsBySurface_;
    changedObjects_.reserve(4);
}

SceneRenderer::~SceneRenderer() {
    if (layer_)
        SDL_DestroyTexture(layer_);
}

bool SceneRenderer::Draw(const engine::World& world, const Letterbox& box, const Overlay* overlay) {
    if (box.scale != box_.scale)
        pictures_.ViewChanged();
    box_ = box;
    area_ = box_.Area();
    // What this frame would draw, only noted (the pictures it needs are made together at the end, the
    // texts as they come). Pictures made then are noted again: the list must be what is drawn, and its
    // steps hold textures that must still be there when they are drawn.
    std::swap(items_, lastItems_);
    std::swap(bounds_, lastBounds_);
    const Reading reading = ReadsAsNoted(world);
    if (reading != Reading::Changed) {
        // Noted again, the tree would give the list it gave, but for the items of the objects that
        // changed: the list and its steps are kept, and those items noted again in their place.
        items_ = lastItems_;
        bounds_ = lastBounds_;
        ++framesOnList_;
    }
    bool whole = reading == Reading::Changed || (reading == Reading::SomeObjects && !NoteChangedObjects());
    // Pictures let go under the layer are drawn from it only: when it no longer holds the list's bottom
    // (a part of it changed), the list is noted again with them made again.
    if (!whole && lettingGo_ > 0 && !LayerHolds())
        whole = true;
    if (whole) {
        layerServes_ = layer_ && layerWidth_ == box_.width && layerHeight_ == box_.height ? layerCount_ : 0;
        bool noted = NoteWhole(world);
        if (noted && lettingGo_ > 0 && !LayerHolds()) {
            layerServes_ = 0;
            noted = NoteWhole(world);
        }
        if (!noted) {
            // A picture made while noting again freed a size noted before it: this frame's steps may
            // name a texture that is gone. Nothing is drawn; the next frame draws whole.
            drawnValid_ = false;
            turned_.Advance();
            pictures_.EndFrame();
            texts_.EndFrame();
            return false;
        }
    }
    const auto unlike = std::mismatch(items_.begin(), items_.end(), lastItems_.begin(), lastItems_.end());
    const auto shared = static_cast<size_t>(unlike.first - items_.begin());
    shared_[sharedAt_++ % shared_.size()] = shared;
    const size_t still = *std::min_element(shared_.begin(), shared_.end());

    ItemHash setting;
    setting.Add(PrefixFingerprint(0));
    setting.Add(overlay ? overlay->fingerprint : 0);
    // The last list noted is the last one drawn, or one alike: comparing the lists needs no fingerprint
    // of the whole frame.
    const bool unchanged = drawnValid_ && setting.Value() == drawnSetting_ && shared == items_.size() &&
                           shared == lastItems_.size();
    if (!unchanged) {
        // The layer holds the items that have stood still for a few frames; one alone (a background) is
        // no cheaper copied from it than drawn.
        bool layered = LayerHolds();
        Parts parts;
        bool patch =
            keepsPixels_ && drawnValid_ && setting.Value() == drawnSetting_ && ChangedParts(shared, parts);
        if (layer_ && !layered && still < 2) {
            // What it holds is gone from the scene (a new screen, a new scale): not kept beside the
            // pictures made for what comes, until the new still part is composed.
            SDL_DestroyTexture(layer_);
            layer_ = nullptr;
            layerCount_ = 0;
        }
        // Where the target keeps its pixels the still part is drawn there first and read back into the
        // layer once the pictures under it are let go, so that those and the layer are not held at once.
        size_t readBack = 0;
        if (still >= 2 && still > (layered ? layerCount_ : 0)) {
            if (!layered && keepsPixels_ && OutputIsBox()) {
                readBack = still;
                patch = false;
            } else if (SDL_Texture* layer = Layer(box_.width, box_.height)) {
                SDL_SetRenderTarget(renderer_, layer);
                if (layered) {
                    // Drawn on over what it holds, the same as drawing it all again, and without the
                    // pictures let go under it.
                    SDL_RenderSetClipRect(renderer_, &area_);
                    DrawSteps(layerCount_, still);
                    SDL_RenderSetClipRect(renderer_, nullptr);
                } else {
                    DrawItems(0, still);
                }
                SDL_SetRenderTarget(renderer_, nullptr);
                layerCount_ = still;
                layerPrint_ = PrefixFingerprint(still);
                layered = true;
                patch = false;
                ++layersComposed_;
            }
        }
        if (!patch) {
            // All of the part of the output the layer was composed for (all of it, unless the window on
            // the screen is smaller than the renderer holds).
            parts.rects[0] = {0, 0, box_.width, box_.height};
            parts.count = 1;
        }
        for (size_t i = 0; i < parts.count; ++i) {
            const SDL_Rect& target = parts.rects[i];
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            if (layered)
                SDL_RenderCopy(renderer_, layer_, &target, &target);
            else if (patch)
                SDL_RenderFillRect(renderer_, &target);
            else
                SDL_RenderClear(renderer_);
            SDL_Rect inside{};
            if (SDL_IntersectRect(&target, &area_, &inside)) {
                SDL_RenderSetClipRect(renderer_, &inside);
                patching_ = patch;
                patch_ = inside;
                size_t from = layered ? layerCount_ : 0;
                if (readBack > 0) {
                    DrawSteps(0, readBack);
                    layered = ReadBackLayer(readBack);
                    SDL_RenderSetClipRect(renderer_, &inside);
                    from = readBack;
                }
                DrawSteps(from, steps_.size());
                patching_ = false;
            }
            SDL_RenderSetClipRect(renderer_, patch ? &target : nullptr);
            if (overlay && overlay->draw &&
                (!patch || !overlay->area || SDL_HasIntersection(&*overlay->area, &target)))
                overlay->draw();
            SDL_RenderSetClipRect(renderer_, nullptr);
        }
        drawnSetting_ = setting.Value();
        drawnValid_ = true;
        if (layered && readBack == 0)
            LetGoUnderLayer();
    }
    turned_.Advance();
    pictures_.EndFrame();
    texts_.EndFrame();
    return !unchanged;
}

bool SceneRenderer::NoteWhole(const engine::World& world) {
    keepsList_ = false;
    ++listsNoted_;
    const uint64_t before = pictures_.Made() + pictures_.Freed();
    uint64_t standIns = StandIns();
    pictures_.BeginBatch();
    NoteRoots(world);
    pictures_.FinishBatch();
    if (pictures_.Made() + pictures_.Freed() != before) {
        const uint64_t freed = pictures_.Freed();
        standIns = StandIns();
        NoteRoots(world);
        if (pictures_.Freed() != freed)
            return false;
    }
    keepsList_ = !inFlight_ && StandIns() == standIns;
    notedWorld_ = &world;
    notedShape_ = world.Shape();
    notedSetting_ = PrefixFingerprint(0);
    notedCaches_ = CacheCounts();
    framesOnList_ = 0;
    return true;
}

bool SceneRenderer::OutputIsBox() const {
    int width = 0, height = 0;
    return SDL_GetRendererOutputSize(renderer_, &width, &height) == 0 && width == box_.width &&
           height == box_.height;
}

bool SceneRenderer::ReadBackLayer(size_t still) {
    layerCount_ = still;
    LetGoUnderLayer();
    SDL_Texture* layer = Layer(box_.width, box_.height);
    if (!layer)
        return false;
    Uint32 format = 0;
    SDL_QueryTexture(layer, &format, nullptr, nullptr, nullptr);
    // A few rows at a time, so no copy of the whole target is held beside it.
    constexpr int kRows = 32;
    const int pitch = box_.width * SDL_BYTESPERPIXEL(format);
    std::vector<Uint8> rows(static_cast<size_t>(pitch) * kRows);
    for (int top = 0; top < box_.height; top += kRows) {
        const SDL_Rect part{0, top, box_.width, std::min(kRows, box_.height - top)};
        if (SDL_RenderReadPixels(renderer_, &part, format, rows.data(), pitch) != 0 ||
            SDL_UpdateTexture(layer, &part, rows.data(), pitch) != 0) {
            SDL_DestroyTexture(std::exchange(layer_, nullptr));
            layerCount_ = 0;
            return false;
        }
    }
    layerCount_ = still;
    layerPrint_ = PrefixFingerprint(still);
    ++layersComposed_;
    return true;
}

bool SceneRenderer::LayerHolds() const {
    return layer_ && layerWidth_ == box_.width && layerHeight_ == box_.height &&
           layerCount_ <= items_.size() && PrefixFingerprint(layerCount_) == layerPrint_;
}

void SceneRenderer::LetGoUnderLayer() {
    for (size_t i = 0; i < layerCount_; ++i) {
        Step& step = steps_[i];
        if (step.kind != StepKind::Copy || !step.texture || mirrored_.MadeFrom(step.texture) ||
            scaled_.MadeFrom(step.texture) || turned_.MadeFrom(step.texture))
            continue;
        bool drawnAbove = false;
        for (size_t j = layerCount_; j < steps_.size() && !drawnAbove; ++j)
            drawnAbove = steps_[j].texture == step.texture;
        SDL_Texture* texture = step.texture;
        if (drawnAbove || !pictures_.LetGo(texture))
            continue;
        // Every step under the layer that drew it (a picture drawn twice there) now draws from the layer.
        for (size_t j = i; j < layerCount_; ++j)
            if (steps_[j].texture == texture) {
                steps_[j].texture = nullptr;
                ++lettingGo_;
            }
    }
}

bool SceneRenderer::ChangedParts(size_t shared, Parts& parts) const {
    // Items past the first difference that end both lists alike were not touched in between.
    const size_t now = items_.size(), before = lastItems_.size();
    size_t ends = 0;
    while (ends < now - shared && ends < before - shared &&
           items_[now - 1 - ends] == lastItems_[before - 1 - ends])
        ++ends;
    const SDL_Rect whole{0, 0, box_.width, box_.height};
    parts.count = 0;
    auto add = [&](const SDL_Rect& bounds) {
        SDL_Rect rect{};
        if (!SDL_IntersectRect(&bounds, &whole, &rect))
            return;
        // Into a part it touches, else a part of its own while there are some left, else the part it
        // grows least.
        size_t into = parts.count;
        for (size_t i = 0; i < parts.count && into == parts.count; ++i)
            if (SDL_HasIntersection(&parts.rects[i], &rect))
                into = i;
        if (into == parts.count && parts.count < parts.rects.size()) {
            parts.rects[parts.count++] = rect;
            return;
        }
        if (into == parts.count) {
            int64_t least = INT64_MAX;
            for (size_t i = 0; i < parts.count; ++i) {
                SDL_Rect grown{};
                SDL_UnionRect(&parts.rects[i], &rect, &grown);
                const int64_t growth =
                    int64_t{grown.w} * grown.h - int64_t{parts.rects[i].w} * parts.rects[i].h;
                if (growth < least) {
                    least = growth;
                    into = i;
                }
            }
        }
        SDL_UnionRect(&parts.rects[into], &rect, &parts.rects[into]);
    };
    if (now == before) {
        // The same items in the same order: only those that differ, where they were and where they are.
        for (size_t i = shared; i < now - ends; ++i)
            if (items_[i] != lastItems_[i]) {
                add(bounds_[i]);
                add(lastBounds_[i]);
            }
    } else {
        for (size_t i = shared; i < now - ends; ++i)
            add(bounds_[i]);
        for (size_t i = shared; i < before - ends; ++i)
            add(lastBounds_[i]);
    }
    // Beyond half the frame, drawing it whole costs about the same.
    int64_t area = 0;
    for (size_t i = 0; i < parts.count; ++i)
        area += int64_t{parts.rects[i].w} * parts.rects[i].h;
    return area * 2 <= int64_t{whole.w} * whole.h;
}

void SceneRenderer::DrawItems(size_t from, size_t until) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderSetClipRect(renderer_, &area_);
    DrawSteps(from, until);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SceneRenderer::DrawSteps(size_t from, size_t until) {
    for (size_t i = from; i < until; ++i)
        if (!patching_ || SDL_HasIntersection(&bounds_[i], &patch_))
            Run(steps_[i]);
}

void SceneRenderer::NoteRoots(const engine::World& world) {
    lettingGo_ = 0;
    items_.clear();
    bounds_.clear();
    steps_.clear();
    vertices_.clear();
    watched_.clear();
    inFlight_ = false;
    for (const auto& root : world.Roots())
        NoteObject(*root, {0, 0});
}

SceneRenderer::Reading SceneRenderer::ReadsAsNoted(const engine::World& world) {
    if (!keepsList_ || &world != notedWorld_ || world.Shape() != notedShape_ ||
        framesOnList_ + 1 >= kFramesOnList || PrefixFingerprint(0) != notedSetting_ ||
        CacheCounts() != notedCaches_)
        return Reading::Changed;
    changedObjects_.clear();
    size_t owner = 0; // the object entry the components that follow belong to
    // The objects and components lie apart on the heap and are rarely still cached a frame later: their
    // lines are asked for a few entries ahead, so the misses overlap instead of coming one by one.
    constexpr size_t kAhead = 8;
    const size_t count = watched_.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) {
            const auto* ahead = static_cast<const char*>(watched_[i + kAhead].what);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(ahead + 128);
        }
        const Watched& watched = watched_[i];
        if (watched.kind == engine::DrawnKind::None)
            owner = i;
        if (PrintOf(watched) == watched.print)
            continue;
        // An object that turned, grew or shrank, or a drawn part of it that changed, gives other items
        // of its own, as many as before or not; one that moved, showed or hid moves or changes those of
        // everything under it.
        if (watched.kind == engine::DrawnKind::None) {
            const auto& object = *static_cast<const engine::GameObject*>(watched.what);
            const bool shown = Shown(object);
            if (shown != watched.shown || !shown || object.position.x != watched.position.x ||
                object.position.y != watched.position.y)
                return Reading::Changed;
        }
        if (changedObjects_.empty() || changedObjects_.back() != owner) {
            if (changedObjects_.size() == changedObjects_.capacity())
                return Reading::Changed;
            changedObjects_.push_back(owner);
        }
    }
    return changedObjects_.empty() ? Reading::Same : Reading::SomeObjects;
}

bool SceneRenderer::NoteChangedObjects() {
    const uint64_t before = pictures_.Made() + pictures_.Freed(), standIns = StandIns();
    // A text made for a changed label may free a size of the same text that a kept step draws.
    const uint64_t textsFreed = texts_.Freed();
    inFlight_ = false;
    pictures_.BeginBatch();
    bool fits = true;
    for (size_t index : changedObjects_) {
        const Watched& watched = watched_[index];
        const auto& object = *static_cast<const engine::GameObject*>(watched.what);
        // Noted after the list, then put in place of the object's items if there are as many.
        const size_t end = items_.size();
        NoteComponents(object, {watched.origin.x + object.position.x, watched.origin.y + object.position.y},
                       false);
        const size_t count = items_.size() - end;
        fits = fits && count == watched.items;
        if (fits) {
            std::copy(items_.begin() + static_cast<ptrdiff_t>(end), items_.end(),
                      items_.begin() + watched.firstItem);
            std::copy(bounds_.begin() + static_cast<ptrdiff_t>(end), bounds_.end(),
                      bounds_.begin() + watched.firstItem);
            std::copy(steps_.begin() + static_cast<ptrdiff_t>(end), steps_.end(),
                      steps_.begin() + watched.firstItem);
        }
        items_.resize(end);
        bounds_.resize(end);
        steps_.resize(end);
    }
    pictures_.FinishBatch();
    if (!fits || inFlight_ || pictures_.Made() + pictures_.Freed() != before || texts_.Freed() != textsFreed)
        return false;
    for (size_t index : changedObjects_) {
        // The object's entry and its drawn components', which follow it.
        for (size_t i = index;
             i < watched_.size() && (i == index || watched_[i].kind != engine::DrawnKind::None); ++i)
            watched_[i].print = PrintOf(watched_[i]);
    }
    keepsList_ = StandIns() == standIns;
    return true;
}

uint64_t SceneRenderer::PrintOf(const Watched& watched) {
    ItemHash print;
    switch (watched.kind) {
    case engine::DrawnKind::None: {
        const auto& object = *static_cast<const engine::GameObject*>(watched.what);
        const float placed[] = {object.position.x, object.position.y, object.size.x,  object.size.y,
                                object.scale.x,    object.scale.y,    object.rotation};
        print.Add(placed);
        const bool flags[] = {object.ActiveSelf(), object.IsBeingDestroyed()};
        print.Add(flags);
        break;
    }
    case engine::DrawnKind::Image: {
        const auto& image = *static_cast<const engine::Image*>(watched.what);
        print.Add(std::string_view(image.picture.name));
        print.Add(image.color);
        const float fill = image.Fill();
        print.Add(fill);
        const bool looks[] = {image.flipX, image.material.has_value()};
        print.Add(looks);
        print.Add(image.fillMethod);
        if (image.material)
            print.Add(std::string_view(*image.material));
        break;
    }
    case engine::DrawnKind::Label: {
        const auto& label = *static_cast<const engine::Label*>(watched.what);
        print.Add(std::string_view(label.text));
        print.Add(label.color);
        print.Add(label.fontSize);
        print.Add(label.align);
        break;
    }
    case engine::DrawnKind::Particles:
        print.Add(static_cast<const engine::Particles*>(watched.what)->Alive().size());
        break;
    }
    return print.Value();
}

void SceneRenderer::Watch(const engine::GameObject& object) {
    Watched watched{&object, engine::DrawnKind::None};
    watched.print = PrintOf(watched);
    watched.position = object.position;
    watched.shown = Shown(object);
    watched_.push_back(watched);
}

void SceneRenderer::Watch(const engine::Component& component) {
    Watched watched{&component, component.Drawn()};
    watched.print = PrintOf(watched);
    watched_.push_back(watched);
}

uint64_t SceneRenderer::StandIns() const {
    return pictures_.StandIns() + texts_.StandIns();
}

uint64_t SceneRenderer::CacheCounts() const {
    ItemHash counts;
    const uint64_t all[] = {pictures_.Made(), pictures_.Freed(), texts_.Freed()};
    counts.Add(all);
    return counts.Value();
}

SDL_Texture* SceneRenderer::Layer(int width, int height) {
    if (layer_ && layerWidth_ == width && layerHeight_ == height)
        return layer_;
    if (layer_)
        SDL_DestroyTexture(layer_);
    layer_ = nullptr;
    layerCount_ = 0;
    if (layerFailed_)
        return nullptr;
    // In the window's own pixel format, so the copy to it converts nothing.
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    Uint32 format = window ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
    if (format == SDL_PIXELFORMAT_UNKNOWN)
        format = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_RenderTargetSupported(renderer_))
        layer_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!layer_) {
        layerFailed_ = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
    layerWidth_ = width;
    layerHeight_ = height;
    return layer_;
}

uint64_t SceneRenderer::PrefixFingerprint(size_t count) const {
    ItemHash print;
    const float placement[] = {static_cast<float>(box_.width), static_cast<float>(box_.height), box_.scale,
                               box_.offsetX, box_.offsetY};
    print.Add(placement);
    print.AddBytes(items_.data(), count * sizeof(uint64_t));
    return print.Value();
}

void SceneRenderer::ShowsPicture(std::string_view name, Look look, const Sprite* sprite) {
    ItemHash content;
    content.Add(name);
    const int facts[] = {static_cast<int>(look), sprite ? sprite->width : 0, sprite ? sprite->height : 0};
    content.Add(facts);
    content_ = content.Value();
}

void SceneRenderer::ShowsText(std::string_view text, engine::TextAlign align, const TextSprite& sprite) {
    ItemHash content;
    content.Add(text);
    const int facts[] = {static_cast<int>(align), sprite.pixelSize, sprite.width, sprite.height};
    content.Add(facts);
    content_ = content.Value();
}

void SceneRenderer::NoteObject(const engine::GameObject& object, engine::Vec2 origin) {
    const size_t watched = watched_.size();
    Watch(object);
    watched_[watched].origin = origin;
    if (!watched_[watched].shown)
        return;
    engine::Vec2 position{origin.x + object.position.x, origin.y + object.position.y};
    watched_[watched].firstItem = static_cast<uint32_t>(items_.size());
    NoteComponents(object, position, true);
    watched_[watched].items = static_cast<uint32_t>(items_.size()) - watched_[watched].firstItem;
    for (size_t i = 0; i < object.ChildCount(); ++i)
        NoteObject(*object.Child(i), position);
}

void SceneRenderer::NoteComponents(const engine::GameObject& object, engine::Vec2 position, bool watch) {
    // Every shown object is visited every frame: one without pictures, labels or particles (a group, a
    // behaviour's holder) is not looked into, and the drawn kinds say what they are themselves.
    if (object.DrawnComponents() > 0) {
        Placement at{box_.X(position.x),
                     box_.Y(position.y),
                     object.size.x * std::abs(object.scale.x) * box_.scale,
                     object.size.y * std::abs(object.scale.y) * box_.scale,
                     -object.rotation,
                     object.scale.x < 0,
                     object.scale.y < 0};
        for (const auto& component : object.Components()) {
            const engine::Component& part = *component;
            if (watch && part.Drawn() != engine::DrawnKind::None)
                Watch(part);
            switch (part.Drawn()) {
            case engine::DrawnKind::Image:
                NoteImage(static_cast<const engine::Image&>(part), at);
                break;
            case engine::DrawnKind::Label:
                NoteLabel(static_cast<const engine::Label&>(part), object, at);
                break;
            case engine::DrawnKind::Particles:
                NoteParticles(static_cast<const engine::Particles&>(part), object, position);
                break;
            case engine::DrawnKind::None:
                break;
            }
        }
    }
}

bool SceneRenderer::OutsideArea(float cx, float cy, float halfW, float halfH, float angle) const {
    if (angle != 0)
        halfW = halfH = std::hypot(halfW, halfH);
    return cx + halfW < static_cast<float>(area_.x) || cx - halfW > static_cast<float>(area_.x + area_.w) ||
           cy + halfH < static_cast<float>(area_.y) || cy - halfH > static_cast<float>(area_.y + area_.h);
}

void SceneRenderer::NoteImage(const engine::Image& image, const Placement& placement) {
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
        const int width = std::max(1, Pixels(at.w)), height = std::max(1, Pixels(at.h));
        sprite =
            pictures_.Get(image.drawn, image.picture.name, look, width, height, items_.size() < layerServes_);
        if (sprite && !sprite->texture) {
            // Let go under the layer, which draws it only as it was composed: a plain copy.
            if (at.angle == 0 && !at.flipX && !at.flipY &&
                !(image.fillMethod == engine::FillMethod::Radial && fill < 1))
                ++lettingGo_;
            else
                sprite = pictures_.Get(image.drawn, image.picture.name, look, width, height);
        }
        if (!sprite)
            return;
    }
    ShowsPicture(image.picture.name, look, sprite);
    if (!sprite && look == Look::Locked) {
        colour = {static_cast<Uint8>(colour.r / 2), static_cast<Uint8>(colour.g / 2),
                  static_cast<Uint8>(colour.b / 2), colour.a};
    }
    if (image.fillMethod == engine::FillMethod::Radial && fill < 1) {
        NoteRadial(sprite, at, fill, colour);
        return;
    }
    FillRect part = LinearFill(image.fillMethod, fill);
    NoteQuad(sprite, at, part.u0, part.v0, part.u1, part.v1, colour);
}

void SceneRenderer::NoteQuad(const Sprite* sprite, const Placement& at, float u0, float v0, float u1,
                             float v1, SDL_Color colour) {
    // The part's edges in the object's frame, mirrored by a negative scale.
    float du0 = at.flipX ? 1 - u1 : u0, du1 = at.flipX ? 1 - u0 : u1;
    float dv0 = at.flipY ? 1 - v1 : v0, dv1 = at.flipY ? 1 - v0 : v1;
    // A mirrored picture not turned is drawn from a mirrored copy of it, as a plain copy.
    const int flip = (at.flipX ? SDL_FLIP_HORIZONTAL : 0) | (at.flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_Texture* straight = sprite ? sprite->texture : nullptr;
    if (sprite && flip && at.angle == 0) {
        ForgetFreedCopies();
        straight = mirrored_.Get(sprite->texture, flip);
    }
    if (at.angle == 0 && (!flip || !sprite || straight)) {
        // Whole pixels, sized as the picture was rasterised, so the copy is a plain unscaled blit.
        int x0 = Pixels(at.cx - at.w / 2), y0 = Pixels(at.cy - at.h / 2), w = Pixels(at.w), h = Pixels(at.h);
        SDL_Rect dst{x0 + Pixels(du0 * static_cast<float>(w)), y0 + Pixels(dv0 * static_cast<float>(h)), 0,
                     0};
        dst.w = x0 + Pixels(du1 * static_cast<float>(w)) - dst.x;
        dst.h = y0 + Pixels(dv1 * static_cast<float>(h)) - dst.y;
        if (dst.w <= 0 || dst.h <= 0)
            return;
        if (!sprite) {
            Step step;
            step.kind = StepKind::Fill;
            step.dst = dst;
            step.colour = colour;
            Note(step, Around(dst), dst, colour);
            return;
        }
        // The part's edges in the mirrored copy are the mirrored ones.
        auto tw = static_cast<float>(sprite->width), th = static_cast<float>(sprite->height);
        SDL_Rect src{Pixels((at.flipX ? 1 - u1 : u0) * tw), Pixels((at.flipY ? 1 - v1 : v0) * th), 0, 0};
        src.w = std::max(1, Pixels((at.flipX ? 1 - u0 : u1) * tw) - src.x);
        src.h = std::max(1, Pixels((at.flipY ? 1 - v0 : v1) * th) - src.y);
        Step step;
        step.kind = StepKind::Copy;
        step.texture = straight;
        step.src = src;
        step.dst = dst;
        step.colour = colour;
        step.opaque = sprite->opaque;
        if (!sprite->opaque && colour.a == 255 && sprite->core.w > 0 && src.w == dst.w && src.h == dst.h) {
            // The opaque block, mirrored as the copy is.
            step.throughCore = true;
            step.core = sprite->core;
            if (at.flipX)
                step.core.x = sprite->width - step.core.x - step.core.w;
            if (at.flipY)
                step.core.y = sprite->height - step.core.y - step.core.h;
        }
        // What the texture shows and how it is flipped, not its address: a picture let go under the layer
        // is noted without one, and is the same item.
        Note(step, Around(dst), flip, src, dst, colour, sprite->opaque);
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
        Step step;
        step.kind = StepKind::CopyTurned;
        step.texture = sprite->texture;
        step.src = src;
        // The software renderer turns the picture scaled to the whole pixels of the drawn size: from a
        // copy already at that size it skips the scaling.
        const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
        if (turnsBySurface_ && (w != src.w || h != src.h)) {
            ForgetFreedCopies();
            if (SDL_Texture* scaled = scaled_.Get(sprite->texture, src, w, h)) {
                step.texture = scaled;
                step.src = {0, 0, w, h};
            }
        }
        step.turnedDst = dst;
        step.angle = at.angle;
        step.centre = centre;
        step.flip = static_cast<SDL_RendererFlip>(flip);
        step.colour = colour;
        Note(step, AroundTurned(dst, at.angle, centre), sprite->texture, src, dst, at.angle, centre, flip,
             colour);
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
    Step step;
    step.kind = StepKind::Triangles;
    step.firstVertex = static_cast<uint32_t>(vertices_.size());
    step.vertexCount = static_cast<uint32_t>(v.size());
    vertices_.insert(vertices_.end(), v.begin(), v.end());
    Note(step, AroundVertices(v, v.size()), v);
}

void SceneRenderer::DrawAroundCore(SDL_Texture* texture, const SDL_Rect& core, const SDL_Rect& src,
                                   const SDL_Rect& dst, SDL_Color colour) {
    SDL_Rect inner{};
    if (!SDL_IntersectRect(&core, &src, &inner)) {
        SetTextureColour(texture, colour, false);
        SDL_RenderCopy(renderer_, texture, &src, &dst);
        return;
    }
    const int dx = dst.x - src.x, dy = dst.y - src.y;
    auto copy = [&](const SDL_Rect& part) {
        const SDL_Rect to{part.x + dx, part.y + dy, part.w, part.h};
        if (part.w > 0 && part.h > 0 && (!patching_ || SDL_HasIntersection(&to, &patch_)))
            SDL_RenderCopy(renderer_, texture, &part, &to);
    };
    SetTextureColour(texture, colour, true);
    copy(inner);
    SetTextureColour(texture, colour, false);
    copy({src.x, src.y, src.w, inner.y - src.y});
    copy({src.x, inner.y + inner.h, src.w, src.y + src.h - inner.y - inner.h});
    copy({src.x, inner.y, inner.x - src.x, inner.h});
    copy({inner.x + inner.w, inner.y, src.x + src.w - inner.x - inner.w, inner.h});
}

void SceneRenderer::Run(const Step& step) {
    switch (step.kind) {
    case StepKind::Fill:
        SDL_SetRenderDrawBlendMode(renderer_,
                                   step.colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, step.colour.r, step.colour.g, step.colour.b, step.colour.a);
        SDL_RenderFillRect(renderer_, &step.dst);
        return;
    case StepKind::Copy:
        if (step.throughCore) {
            DrawAroundCore(step.texture, step.core, step.src, step.dst, step.colour);
            return;
        }
        SetTextureColour(step.texture, step.colour, step.opaque);
        SDL_RenderCopy(renderer_, step.texture, &step.src, &step.dst);
        return;
    case StepKind::CopyTurned:
        SetTextureColour(step.texture, step.colour, false);
        SDL_RenderCopyExF(renderer_, step.texture, &step.src, &step.turnedDst, step.angle, &step.centre,
                          step.flip);
        return;
    case StepKind::Triangles:
        // No texture: drawn in the renderer's blending as the steps before left it.
        SDL_RenderGeometry(renderer_, nullptr, &vertices_[step.firstVertex],
                           static_cast<int>(step.vertexCount), nullptr, 0);
        return;
    case StepKind::Fan:
        if (step.texture) {
            // The vertices carry the colour.
            SetTextureColour(step.texture, {255, 255, 255, 255}, false);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        }
        SDL_RenderGeometry(renderer_, step.texture, &vertices_[step.firstVertex],
                           static_cast<int>(step.vertexCount), nullptr, 0);
        return;
    case StepKind::TurnCopy:
        SDL_SetTextureColorMod(step.texture, step.colour.r, step.colour.g, step.colour.b);
        SDL_SetTextureAlphaMod(step.texture, step.colour.a);
        SDL_RenderCopy(renderer_, step.texture, &step.src, &step.dst);
        return;
    case StepKind::Text:
        SetTextureColour(step.texture, step.colour, false);
        SDL_RenderCopy(renderer_, step.texture, nullptr, &step.dst);
        return;
    case StepKind::TextTurned:
        SetTextureColour(step.texture, step.colour, false);
        SDL_RenderCopyExF(renderer_, step.texture, nullptr, &step.turnedDst, step.angle, &step.centre,
                          SDL_FLIP_NONE);
        return;
    }
}

bool SceneRenderer::NoteTurned(const Sprite& sprite, const Placement& at, SDL_Color colour) {
    ForgetFreedCopies();
    TurnedTextures::Turn turn;
    if (!turned_.Get(sprite.texture, at.angle, turn))
        return false;
    // The turn's rectangle scaled as the picture is to the drawn size, in whole pixels, about the centre
    // SDL's own turned copy has: the whole pixels of its corner and of its half size.
    const float kx = at.w / static_cast<float>(sprite.width), ky = at.h / static_cast<float>(sprite.height);
    const float cx = std::floor(at.cx - at.w / 2) + std::floor(at.w / 2);
    const float cy = std::floor(at.cy - at.h / 2) + std::floor(at.h / 2);
    const int x0 = Pixels(cx + (static_cast<float>(turn.src.x) - turn.centreX) * kx);
    const int y0 = Pixels(cy + (static_cast<float>(turn.src.y) - turn.centreY) * ky);
    const int x1 = Pixels(cx + (static_cast<float>(turn.src.x + turn.src.w) - turn.centreX) * kx);
    const int y1 = Pixels(cy + (static_cast<float>(turn.src.y + turn.src.h) - turn.centreY) * ky);
    const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    if (dst.w <= 0 || dst.h <= 0)
        return true;
    Step step;
    step.kind = StepKind::TurnCopy;
    step.texture = turn.texture;
    step.src = turn.src;
    step.dst = dst;
    step.colour = colour;
    Note(step, Around(dst), sprite.texture, turn.step, dst, colour);
    return true;
}

void SceneRenderer::ForgetFreedCopies() {
    // Pictures let go had no copies made from them.
    const uint64_t freed = pictures_.Freed() - pictures_.LetGoCount();
    if (freed == copiesFreed_)
        return;
    mirrored_.Clear();
    scaled_.Clear();
    turned_.Clear();
    copiesFreed_ = freed;
}

void SceneRenderer::NoteRadial(const Sprite* sprite, const Placement& at, float fill, SDL_Color colour) {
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
    Step step;
    step.kind = StepKind::Fan;
    step.texture = texture;
    step.firstVertex = static_cast<uint32_t>(vertices_.size());
    step.vertexCount = static_cast<uint32_t>(n);
    vertices_.insert(vertices_.end(), v.begin(), v.begin() + n);
    Note(step, AroundVertices(v, static_cast<size_t>(n)), texture, v, n);
}

void SceneRenderer::NoteLabel(const engine::Label& label, const engine::GameObject& object,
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
    ShowsText(label.text, label.align, *text);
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
    Step step;
    step.texture = text->texture;
    step.colour = colour;
    if (at.angle == 0) {
        SDL_Rect dst{Pixels(left), Pixels(top), Pixels(tw), Pixels(th)};
        step.kind = StepKind::Text;
        step.dst = dst;
        Note(step, Around(dst), text->texture, dst, colour);
        return;
    }
    SDL_FRect dst{left, top, tw, th};
    SDL_FPoint centre{at.cx - left, at.cy - top};
    step.kind = StepKind::TextTurned;
    step.turnedDst = dst;
    step.angle = at.angle;
    step.centre = centre;
    Note(step, AroundTurned(dst, at.angle, centre), text->texture, dst, at.angle, centre, colour);
}

void SceneRenderer::NoteParticles(const engine::Particles& particles, const engine::GameObject& object,
                                  engine::Vec2 origin) {
    const auto& alive = particles.Alive();
    if (alive.empty())
        return;
    inFlight_ = true;
    const engine::ParticleEffect& e = particles.effect;
    float scale = std::abs(object.scale.x) * box_.scale;
    // One raster size per effect, at its largest: particles grow and shrink by scaling it.
    int largest = std::max(1, static_cast<int>(std::ceil(std::max(e.sizeStart, e.sizeEnd) * scale)));
    const Sprite* sprite =
        e.picture.name.empty() ? nullptr : pictures_.Get(e.picture.name, Look::Normal, largest, largest);
    if (!e.picture.name.empty() && !sprite)
        return;
    ShowsPicture(e.picture.name, Look::Normal, sprite);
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
        // Particles turn with every frame: under the software renderer each is copied from the nearest
        // of the picture's turns, made once, rather than turned afresh.
        if (sprite && at.angle != 0 && turnsBySurface_ && NoteTurned(*sprite, at, colour))
            continue;
        NoteQuad(sprite, at, 0, 0, 1, 1, colour);
    }
}

} // namespace sdl
