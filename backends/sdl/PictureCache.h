#pragma once
#include <SDL2/SDL_render.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "backends/sdl/LogLine.h"
#include "backends/sdl/RasterDiskCache.h"
#include "backends/sdl/RasterJob.h"
#include "backends/sdl/RasterWorkers.h"
#include "backends/sdl/SizeSettling.h"
#include "engine/DrawHandle.h"

namespace sdl {

// How a picture is drawn: as painted, or darkened to grey for a "locked" material (a totem not yet won).
enum class Look : uint8_t { Normal, Locked };

struct Sprite {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    bool opaque = false; // every pixel opaque: drawn without blending when the colour is too
    SDL_Rect core{};     // else the opaque block inside it (OpaqueCore), which is drawn so
};

// The game's SVG pictures as textures, rasterised at the pixel size they are shown at (not scaled
// afterwards, which would blur them and, in the software renderer, cost a scaling blit each frame),
// cached by (file, pixel size, look). A size that keeps changing is drawn from the nearest size
// already made until it holds still (SizeSettling). Each look keeps up to sixteen sizes while they are
// small together, so a pulsing icon keeps every size it settles on in a beat; past that, only the sizes
// drawn in the frame stay beside a new one. Sizes not drawn for a while are freed, except each picture's
// last one, so returning to a screen does not rasterise it again.
//
// Pixels come from the disk cache when it has them. Between BeginBatch and FinishBatch a picture not made
// yet is only noted (Get gives the nearest size made, or null); FinishBatch makes all those noted at once,
// on the worker threads and the main thread, and uploads them, so a frame's new pictures (a screen's
// first frame: all of them) take about the longest one's time rather than the sum. With workers, a
// large picture the disk cache does not hold is rasterised in bands shared out like the others, so that
// a first start's first frame does not wait on one thread for its background.
struct PictureOptions {
    std::filesystem::path diskCache; // none: every picture is rasterised
    int workers = 0;                 // threads beside the main one; none: all on the caller's thread
};

// A window's: the player's raster cache and two workers.
PictureOptions WindowPictureOptions();

class PictureCache {
public:
    PictureCache(SDL_Renderer* renderer, std::filesystem::path folder, LogLine log,
                 PictureOptions options = {});
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture for width x height pixels; null when the file cannot be drawn (reported once, naming
    // it): a missing or unreadable file, one beyond the rasteriser's limits (SvgLimits), or one SDL_image
    // cannot draw. Its object is then drawn without it and the game goes on.
    const Sprite* Get(std::string_view file, Look look, int width, int height);
    // The same for a picture asked for every frame: handle (the caller's, at first empty) finds its
    // entry again while it is this cache's and for this file, instead of looking the name up.
    // held: the caller draws this one from a copy it holds (the scene's still layer), so a size let go
    // is given back as it was, without a texture; else a size let go is made again, as one never made.
    const Sprite* Get(engine::DrawHandle& handle, std::string_view file, Look look, int width, int height,
                      bool held = false);
    // Frees a size's texture once the caller holds a copy of what it shows: the size stays known, without
    // a texture, for Get(held); false when texture is not one of this cache's pictures.
    bool LetGo(SDL_Texture* texture);
    void BeginBatch() { batching_ = true; }
    void FinishBatch();
    // Once a frame, after drawing: ages the sizes and frees those long unused.
    void EndFrame();
    // The scene's scale changed (a window resized, a banner shown): a picture's sizes made before are
    // freed as its new size is made, however small, rather than kept beside it until they age.
    void ViewChanged() { ++view_; }
    size_t TextureCount() const;
    // Textures made and freed so far (a texture made after one was freed may reuse its address): a
    // frame that made or freed none draws with the textures it noted.
    uint64_t Made() const { return made_; }
    uint64_t Freed() const { return freed_; }
    // Of those, the textures let go (LetGo): nothing was made from them but the caller's copy.
    uint64_t LetGoCount() const { return letGo_; }
    // Answers so far that gave another size than the one asked for (the nearest one made, while the
    // size asked for settles or is made): a later frame asking the same may get another picture.
    uint64_t StandIns() const { return standIns_; }

    // Textures larger than this are not made (also the renderer's own limit, when it has one).
    static constexpr int MaxSide = 4096;
    // Pixels of one texture: a 4K screen's worth. A larger picture is made smaller in proportion and
    // drawn stretched, which bounds the rasteriser's time and memory for each picture.
    static constexpr int64_t MaxPixels = int64_t{3840} * 2160;

private:
    struct Variant {
        Sprite sprite; // its texture null once let go
        Look look = Look::Normal;
        uint64_t lastUsed = 0;
        uint64_t view = 0; // the scale it was made for
    };
    struct Entry {
        std::string svg;
        uint64_t key = 0;
        std::vector<Variant> variants;
        bool failed = false;
    };
    // A job of the batch with what its result is for, and the texture it is made into (tried once).
    struct Noted {
        Entry* entry;
        Look look;
        RasterJob job;
        SDL_Texture* texture = nullptr;
        bool placeTried = false;
        bool started = false; // handed to the workers as it was noted
    };
    using Named = std::pair<const std::string, Entry>;
    Named& Load(std::string_view file);
    RasterJob JobFor(std::string_view file, const Entry& entry, int width, int height) const;
    // Makes and locks the noted picture's texture the first time, and gives the job (the picture's, or
    // one of its bands) its place there.
    void Place(Noted& noted, RasterJob& job);
    // Frees sizes of the look made for another scale, and others until one of pixels more stays within
    // the bound on the sizes kept.
    // Destroys a size's texture, once no write reads it, and counts it as freed; the caller takes it out
    // of its list.
    void Free(Variant& variant);
    void MakeRoom(Entry& entry, Look look, int64_t pixels);
    // Uploads the job's pixels as a new size of the entry.
    Variant* Keep(Entry& entry, Look look, const RasterJob& job);
    // Keeps a texture made as a new size of the entry.
    Variant* Add(Entry& entry, Look look, const Sprite& sprite);
    // Hands fresh pixels to the disk cache (written by a worker when there are workers), else frees them;
    // a picture rasterised into its texture (placed) is written from there.
    void Store(RasterJob& job, SDL_Texture* texture = nullptr);
    void SayCacheProblem(const std::string& problem);
    void Report(Entry& entry, std::string_view file, const std::string& problem);

    SDL_Renderer* renderer_;
    std::filesystem::path folder_;
    LogLine log_;
    RasterDiskCache disk_;
    std::unique_ptr<RasterWorkers> workers_;
    std::deque<Noted> batch_; // stays where it is while the workers run a job started early
    bool batching_ = false;
    bool cacheProblemSaid_ = false;
    SDL_ScaleMode scaleMode_ = SDL_ScaleModeNearest;
    bool inTextures_ = false; // a batch's pictures are made straight into their textures' pixels
    int maxWidth_ = MaxSide, maxHeight_ = MaxSide;
    std::map<std::string, Entry, std::less<>> entries_;
    std::vector<SDL_Texture*> retired_; // freed, and destroyed once the disk cache's write has read them
    SizeSettling settling_;
    uint64_t frame_ = 1;
    uint64_t made_ = 0;
    uint64_t freed_ = 0;
    uint64_t letGo_ = 0;
    uint64_t standIns_ = 0;
    uint64_t view_ = 0;
    const uint64_t serial_; // this cache's number, for the handles it gives
    std::thread loadingImage_;
};

} // namespace sdl
