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
#include "backends/sdl/ScaledTextures.h"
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
// picture it has. Each item keeps what it draws, so a drawn frame draws from the list; and the list keeps
// what it was noted from (every object reached, and the fields of its pictures, labels and particles
// that the noting reads), so a frame where all of those read the same, in a tree of the same shape, is
// not noted again (an idle menu, a paused game cost a look at those fields, not a walk of the tree). The
// longest run of items at the bottom of the list that has stood still for a few frames (the background, the
// gate, the post) is composed once into a texture of the target's size, and a frame copies it and draws only
// what lies above; it is composed again when one of them changes, when a longer run has stood still, or when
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
    // Frames whose items were noted from the tree, not kept from the frame before.
    uint64_t ListsNoted() const { return listsNoted_; }
    // Frames the composed layer was made for (how often the still part had to be redrawn).
    uint64_t LayersComposed() const { return layersComposed_; }
    // Whether a composed layer is held: it is let go once what it holds has left the scene, until the
    // new still part is composed.
    bool HoldsLayer() const { return layer_ != nullptr; }
    // The labels' texts, for what the window draws over the scene in the same font.
    TextCache& Texts() { return texts_; }
    const PictureCache& Pictures() const { return pictures_; }

private:
    struct Placement {
        float cx, cy;      // centre, target pixels
        float w, h;        // size, target pixels
        float angle;       // degrees clockwise on screen
        bool flipX, flipY; // negative scale
    };
    // What one noted item draws, kept with it: a drawn frame draws from the list, not by walking the tree
    // again for each part it redraws.
    enum class StepKind : char {
        Fill = 'f',       // dst in colour
        Copy = 'c',       // src of texture to dst; a picture not opaque through its opaque block (core)
        CopyTurned = 'x', // src of texture into turnedDst, turned by angle about centre, mirrored by flip
        Triangles = 'g',  // vertices, coloured
        Fan = 'r',        // vertices, of texture or coloured
        TurnCopy = 'p',   // src of texture (a picture's turn) to dst
        Text = 't',       // texture to dst
        TextTurned = 'u', // texture into turnedDst, turned by angle about centre
    };
    struct Step {
        StepKind kind = StepKind::Fill;
        bool opaque = false;      // Copy: every pixel of the picture is
        bool throughCore = false; // Copy: core is copied without blending, the rim around it blended
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        SDL_Texture* texture = nullptr;
        SDL_Rect src{}, dst{}, core{};
        SDL_FRect turnedDst{};
        SDL_FPoint centre{};
        float angle = 0;
        SDL_Color colour{};
        uint32_t firstVertex = 0, vertexCount = 0; // in vertices_
    };
    void NoteObject(const engine::GameObject& object, engine::Vec2 origin);
    void NoteImage(const engine::Image& image, const Placement& at);
    void NoteLabel(const engine::Label& label, const engine::GameObject& object, const Placement& at);
    void NoteParticles(const engine::Particles& particles, const engine::GameObject& object,
                       engine::Vec2 origin);
    void NoteRadial(const Sprite* sprite, const Placement& at, float fill, SDL_Color colour);
    void NoteQuad(const Sprite* sprite, const Placement& at, float u0, float v0, float u1, float v1,
                  SDL_Color colour);
    // A whole picture turned, from its nearest turn made once; false when there is none to copy.
    bool NoteTurned(const Sprite& sprite, const Placement& at, SDL_Color colour);
    void Run(const Step& step);
    // src of texture copied unscaled to dst, the pixels in core (texture pixels, opaque) without blending.
    void DrawAroundCore(SDL_Texture* texture, const SDL_Rect& core, const SDL_Rect& src, const SDL_Rect& dst,
                        SDL_Color colour);
    // The mirrored and turned copies forget pictures freed since they were made: a freed texture's
    // address may be a new one's now.
    void ForgetFreedCopies();
    bool OutsideArea(float cx, float cy, float halfW, float halfH, float angle) const;
    // Notes the whole tree: the frame's items, their bounds and their steps, and what they were read from.
    void NoteRoots(const engine::World& world);
    // Whether the tree reads as it did when the last list was noted, so that noting it again would
    // give the same list, or would only where a few objects that stayed in place changed (changedObjects_).
    enum class Reading { Same, SomeObjects, Changed };
    Reading ReadsAsNoted(const engine::World& world);
    // Notes the changed objects' own items again in their place; false when they are not as many as
    // before, or a picture had to be made: the whole tree is noted then.
    bool NoteChangedObjects();
    void NoteComponents(const engine::GameObject& object, engine::Vec2 position, bool watch);
    // What the noting pass reads of an object (whether it is drawn and where) or of a drawn component.
    struct Watched {
        const void* what;
        engine::DrawnKind kind; // None: an object
        uint64_t print = 0;
        // An object's: where it was, whether it was shown, its parent's place and its own items.
        engine::Vec2 position{}, origin{};
        bool shown = false;
        uint32_t firstItem = 0, items = 0;
    };
    static uint64_t PrintOf(const Watched& watched);
    // A kept list is noted again at least this often, so that the caches see its pictures and texts
    // drawn and age none of them out (texts not drawn for two seconds go).
    static constexpr unsigned kFramesOnList = 30;
    uint64_t StandIns() const;
    uint64_t CacheCounts() const;
    void Watch(const engine::GameObject& object);
    void Watch(const engine::Component& component);
    // Draws the steps of the items numbered [from, until), those that touch the part being redrawn
    // when patching, into the current target.
    void DrawSteps(size_t from, size_t until);
    // The same into a cleared target, clipped to the view.
    void DrawItems(size_t from, size_t until);
    // Notes the whole tree, its new pictures made together; false when making one freed a texture the
    // list names.
    bool NoteWhole(const engine::World& world);
    // Whether the layer holds this list's bottom items as they were composed, for this target.
    bool LayerHolds() const;
    // Whether the renderer's output is the target's size, all of it read back as the layer.
    bool OutputIsBox() const;
    // Makes the layer from the first still items as drawn in the target, after letting go the pictures
    // under them; false when it could not be made.
    bool ReadBackLayer(size_t still);
    // Frees the pictures drawn only under the layer (the background): it is what shows them now. A
    // part of it that changes, a new size, brings them back as a first frame makes its pictures.
    void LetGoUnderLayer();
    // The composed layer for a width x height target; null when the renderer cannot draw into one.
    SDL_Texture* Layer(int width, int height);
    // Adds an item to the frame's list: its fingerprint (what the texture shows, the step's kind and
    // parts), the pixels it can touch and what it draws.
    template <class... T> void Note(const Step& step, const SDL_Rect& bounds, const T&... parts) {
        ItemHash item;
        item.Add(content_);
        item.Add(step.kind);
        (item.Add(parts), ...);
        items_.push_back(item.Value());
        bounds_.push_back(bounds);
        steps_.push_back(step);
    }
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
    ScaledTextures scaled_;
    TurnedTextures turned_;
    uint64_t copiesFreed_ = 0;    // the pictures' frees when the copies were last checked
    bool turnsBySurface_ = false; // SDL's software renderer: a turned copy makes and frees surfaces
    Letterbox box_;
    SDL_Rect area_{};
    // This frame's items and the last frame's, with the pixels each can touch; this frame's steps, and
    // the vertices of those that draw triangles.
    std::vector<uint64_t> items_, lastItems_;
    std::vector<SDL_Rect> bounds_, lastBounds_;
    std::vector<Step> steps_;
    std::vector<SDL_Vertex> vertices_;
    // What the last list was noted from, in the order it was read, and in what state: the world, its
    // shape, the view and the caches' counts. A list with particles in flight or pictures or texts drawn
    // at a size other than asked for (they change from frame to frame by themselves) is not kept.
    std::vector<Watched> watched_;
    std::vector<size_t> changedObjects_; // entries of watched_, a few at most
    bool keepsList_ = false;
    const engine::World* notedWorld_ = nullptr;
    uint64_t notedShape_ = 0, notedSetting_ = 0, notedCaches_ = 0;
    bool inFlight_ = false; // the noting pass met particles alive
    uint64_t listsNoted_ = 0;
    unsigned framesOnList_ = 0;      // frames drawn from the list since it was noted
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
    // Items the noting may take from the layer (pictures let go given without a texture), and how many
    // of the list's steps are such, drawn from the layer only.
    size_t layerServes_ = 0;
    size_t lettingGo_ = 0;
    uint64_t layersComposed_ = 0;
};

} // namespace sdl
