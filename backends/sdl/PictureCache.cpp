#include "backends/sdl/PictureCache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <utility>

#include "backends/sdl/OpaqueCore.h"
#include "backends/sdl/PicturePixels.h"
#include "backends/sdl/SdlImageLibrary.h"
#include "backends/sdl/SvgCost.h"
#include "backends/sdl/SvgStretch.h"
#include "platform/OutsideFile.h"

namespace sdl {

namespace {

// Caches made so far: each has a number of its own for its handles, never one of a cache gone before.
std::atomic<uint64_t> caches{0};

// A look keeps sizes while they are few and small together: a pulsing icon settles on several sizes in
// each beat, and freeing any of them had the next beat rasterise it again. Past that bound a look keeps
// only the sizes drawn in the frame: the sizes a screen left behind (every picture is made again when a
// banner takes the bottom of the window) are not kept beside the new ones.
constexpr size_t kMostSizesPerLook = 16;
constexpr int64_t kSmallSizesPixels = 256 * 1024; // 1 MiB of 32-bit pixels
constexpr uint64_t kSweepEvery = 120;             // frames
constexpr uint64_t kUnusedFor = 600;              // frames

// How far a size is from another, as the product of the two sides' ratios (each at least 1): the same
// order as the sum of their logarithms, without calling log for every size at every draw.
double SizeDistance(const Sprite& s, int width, int height) {
    const auto ratio = [](int a, int b) {
        return a > b ? static_cast<double>(a) / b : static_cast<double>(b) / a;
    };
    return ratio(s.width, width) * ratio(s.height, height);
}

// How many bands a picture is rasterised in on several threads: one for each kBandPixels, so the
// largest pictures are shared out and small ones keep the cost of one parse. The menu's background
// (518 K pixels) goes in seven: with three, the thread with its slowest band finished last, more so on
// a loaded machine.
constexpr int64_t kBandPixels = 64 * 1024;
int BandsOf(int width, int height) {
    const int64_t area = int64_t{width} * height;
    return static_cast<int>(std::clamp<int64_t>(area / kBandPixels, 1, height));
}

// A picture's surface whose pixels are not cleared first, as SDL clears a new surface's (for the
// background, 2 MiB and their page faults on the main thread before its first band could start): its
// bands write every row, each on its own thread. SDL frees the pixels with the surface, as its own.
SDL_Surface* Uncleared(int width, int height) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(nullptr, width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return nullptr;
    surface->pixels = SDL_malloc(static_cast<size_t>(surface->pitch) * height);
    if (!surface->pixels) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    surface->flags &= ~static_cast<Uint32>(SDL_PREALLOC);
    return surface;
}

} // namespace

PictureOptions WindowPictureOptions() {
    // Two workers: with the main thread, three threads share a screen's first pictures and the bands of
    // its background, so a first start's first frame no longer waits for the background on one thread.
    // (Without bands a second worker raised the peak more than it shortened the frame, each rasterising
    // with its own working memory and malloc arena; with them the peak measured as with one worker.)
    return {RasterDiskCache::DefaultFolder(), 2};
}

PictureCache::PictureCache(SDL_Renderer* renderer, std::filesystem::path folder, LogLine log,
                           PictureOptions options)
    : renderer_(renderer), folder_(std::move(folder)), log_(std::move(log)),
      disk_(std::move(options.diskCache)), serial_(++caches) {
    if (options.workers > 0)
        workers_ = std::make_unique<RasterWorkers>(options.workers, disk_);
    // With no raster cache yet every picture is rasterised: SDL_image is loaded beside what comes before
    // the first frame rather than by its first picture, with the threads waiting.
    std::error_code ec;
    if (workers_ && (!disk_.Enabled() || !std::filesystem::exists(disk_.Folder(), ec)))
        loadingImage_ = std::thread([] { SdlImage(); });
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        // The software renderer scales nearest-neighbour: its smooth scaling copies through a
        // temporary surface on every blended draw.
        if (info.flags & SDL_RENDERER_ACCELERATED)
            scaleMode_ = SDL_ScaleModeLinear;
        // Its textures are surfaces, and a locked one hands out those very pixels.
        inTextures_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        if (info.max_texture_width > 0)
            maxWidth_ = std::min(maxWidth_, info.max_texture_width);
        if (info.max_texture_height > 0)
            maxHeight_ = std::min(maxHeight_, info.max_texture_height);
    }
}

PictureCache::~PictureCache() {
    // Jobs started early write into their textures until the batch is finished.
    if (!batch_.empty())
        FinishBatch();
    if (loadingImage_.joinable())
        loadingImage_.join();
    // A write under way reads its picture's texture until it is finished.
    workers_.reset();
    for (SDL_Texture* texture : retired_)
        SDL_DestroyTexture(texture);
    for (auto& [name, entry] : entries_)
        for (auto& v : entry.variants)
            if (v.sprite.texture)
                SDL_DestroyTexture(v.sprite.texture);
}

size_t PictureCache::TextureCount() const {
    size_t count = 0;
    for (const auto& [name, entry] : entries_)
        count += static_cast<size_t>(std::count_if(entry.variants.begin(), entry.variants.end(),
                                                   [](const Variant& v) { return v.sprite.texture; }));
    return count;
}

bool PictureCache::LetGo(SDL_Texture* texture) {
    if (!texture)
        return false;
    for (auto& [name, entry] : entries_)
        for (auto& v : entry.variants)
            if (v.sprite.texture == texture) {
                Free(v);
                v.sprite.texture = nullptr;
                ++letGo_;
                return true;
            }
    return false;
}

void PictureCache::Report(Entry& entry, std::string_view file, const std::string& problem) {
    if (entry.failed)
        return;
    entry.failed = true;
    if (log_)
        log_("picture " + std::string(file) + ": " + problem);
}

PictureCache::Named& PictureCache::Load(std::string_view file) {
    auto it = entries_.find(file);
    if (it != entries_.end())
        return *it;
    Named& named = *entries_.emplace(std::string(file), Entry{}).first;
    Entry& entry = named.second;
    platform::OutsideFile read = platform::ReadOutsideFile(folder_ / std::string(file), SvgLimits::MaxBytes);
    if (read.outcome == platform::OutsideFile::Outcome::Missing)
        Report(entry, file, "cannot be read in " + folder_.string());
    else if (read.outcome == platform::OutsideFile::Outcome::Refused)
        Report(entry, file, read.reason);
    else if (std::string problem = SvgCostProblem(read.bytes); !problem.empty())
        Report(entry, file, problem + ", more than any picture may ask of the rasteriser");
    else {
        entry.svg = std::move(read.bytes);
        entry.key = RasterDiskCache::KeyOf(entry.svg);
    }
    return named;
}

void PictureCache::Place(Noted& noted, RasterJob& job) {
    if (!noted.placeTried) {
        noted.placeTried = true;
        noted.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          noted.job.width, noted.job.height);
        void* pixels = nullptr;
        int pitch = 0;
        if (noted.texture && SDL_LockTexture(noted.texture, nullptr, &pixels, &pitch) == 0) {
            noted.job.place = pixels;
            noted.job.placePitch = pitch;
        } else if (noted.texture) {
            SDL_DestroyTexture(std::exchange(noted.texture, nullptr));
        }
    }
    job.place = noted.job.place;
    job.placePitch = noted.job.placePitch;
    job.darken = noted.look == Look::Locked;
}

RasterJob PictureCache::JobFor(std::string_view file, const Entry& entry, int width, int height) const {
    RasterJob job;
    job.file = file;
    job.svg = &entry.svg;
    job.key = entry.key;
    job.width = width;
    job.height = height;
    return job;
}

void PictureCache::SayCacheProblem(const std::string& problem) {
    if (problem.empty() || cacheProblemSaid_)
        return;
    // Only speed is lost: the pictures are rasterised again on the next start.
    cacheProblemSaid_ = true;
    if (log_)
        log_("pictures: the raster cache in " + disk_.Folder().string() + " cannot be written (" + problem +
             "); pictures are rasterised on every start");
}

void PictureCache::Store(RasterJob& job, SDL_Texture* texture) {
    SDL_Surface* pixels = std::exchange(job.pixels, nullptr);
    if (!job.fresh || !disk_.Enabled()) {
        SDL_FreeSurface(pixels);
        return;
    }
    // Fresh pixels rasterised into their texture are written from there, and the texture outlives the
    // write (Free). The software renderer's texture is the surface a lock handed out, and nothing draws
    // into a picture's texture once it is made.
    const bool inTexture = !pixels && texture && job.placed;
    if (inTexture)
        pixels = PlaceSurface(job);
    if (!pixels)
        return;
    if (workers_) {
        workers_->Write(job.file, job.key, pixels, inTexture ? texture : nullptr);
        return;
    }
    SayCacheProblem(disk_.Write(job.file, job.key, *pixels));
    SDL_FreeSurface(pixels);
}

void PictureCache::Free(Variant& variant) {
    if (!variant.sprite.texture)
        return;
    if (workers_ && workers_->Reading(variant.sprite.texture))
        retired_.push_back(variant.sprite.texture);
    else
        SDL_DestroyTexture(variant.sprite.texture);
    ++freed_;
}

void PictureCache::MakeRoom(Entry& entry, Look look, int64_t pixels) {
    // Sizes drawn in this frame stay; of the others, those made for another scale go, then the least
    // recently drawn.
    std::erase_if(entry.variants, [&](Variant& v) {
        const bool replaced = v.look == look && v.lastUsed != frame_ && v.view != view_;
        if (replaced)
            Free(v);
        return replaced;
    });
    while (true) {
        size_t sameLook = 0;
        int64_t together = pixels;
        auto victim = entry.variants.end();
        for (auto it = entry.variants.begin(); it != entry.variants.end(); ++it)
            if (it->look == look && it->sprite.texture) {
                ++sameLook;
                together += int64_t{it->sprite.width} * it->sprite.height;
                if (it->lastUsed != frame_ &&
                    (victim == entry.variants.end() || it->lastUsed < victim->lastUsed))
                    victim = it;
            }
        if ((sameLook < kMostSizesPerLook && together <= kSmallSizesPixels) || victim == entry.variants.end())
            return;
        Free(*victim);
        entry.variants.erase(victim);
    }
}

PictureCache::Variant* PictureCache::Keep(Entry& entry, Look look, const RasterJob& job) {
    if (!job.pixels) {
        Report(entry, job.file, job.problem);
        return nullptr;
    }
    const int width = job.width, height = job.height;
    const std::string_view file = job.file;
    // The job's pixels stay as rasterised, for the disk cache: a locked look darkens a copy.
    SDL_Surface* darkened = look == Look::Locked ? SDL_DuplicateSurface(job.pixels) : nullptr;
    if (darkened)
        Darken(*darkened);
    SDL_Surface* surface = darkened ? darkened : job.pixels;
    Sprite sprite{nullptr, surface->w, surface->h, Opaque(*surface), {}};
    if (!sprite.opaque)
        sprite.core = OpaqueCore(*surface);
    sprite.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(darkened);
    if (!sprite.texture) {
        Report(entry, file,
               "no texture of " + std::to_string(width) + "x" + std::to_string(height) + " (" +
                   SDL_GetError() + ")");
        return nullptr;
    }
    return Add(entry, look, sprite);
}

PictureCache::Variant* PictureCache::Add(Entry& entry, Look look, const Sprite& sprite) {
    ++made_;
    SDL_SetTextureBlendMode(sprite.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(sprite.texture, scaleMode_);

    MakeRoom(entry, look, int64_t{sprite.width} * sprite.height);
    // The size let go, if it was, is this one now.
    std::erase_if(entry.variants, [&](const Variant& v) {
        return !v.sprite.texture && v.look == look && v.sprite.width == sprite.width &&
               v.sprite.height == sprite.height;
    });
    entry.variants.push_back({sprite, look, frame_, view_});
    return &entry.variants.back();
}

const Sprite* PictureCache::Get(std::string_view file, Look look, int width, int height) {
    engine::DrawHandle none;
    return Get(none, file, look, width, height);
}

const Sprite* PictureCache::Get(engine::DrawHandle& handle, std::string_view file, Look look, int width,
                                int height, bool held) {
    if (file.empty() || width < 1 || height < 1)
        return nullptr;
    width = std::min(width, maxWidth_);
    height = std::min(height, maxHeight_);
    if (static_cast<int64_t>(width) * height > MaxPixels) {
        // Drawn stretched from the largest texture allowed, in the same proportions.
        const double shrink =
            std::sqrt(static_cast<double>(MaxPixels) / (static_cast<double>(width) * height));
        width = std::max(1, static_cast<int>(width * shrink));
        height = std::max(1, static_cast<int>(height * shrink));
    }
    auto* named = handle.owner == serial_ ? static_cast<Named*>(handle.at) : nullptr;
    if (!named || named->first != file) {
        named = &Load(file);
        handle = {serial_, named};
    }
    Entry& entry = named->second;
    if (entry.failed)
        return nullptr;
    Variant* nearest = nullptr;
    double distance = 0;
    for (auto& v : entry.variants) {
        if (v.look != look || (!v.sprite.texture && !held))
            continue;
        if (v.sprite.width == width && v.sprite.height == height) {
            v.lastUsed = frame_;
            return &v.sprite;
        }
        double d = SizeDistance(v.sprite, width, height);
        // A size let go stands in for no other.
        if (v.sprite.texture && (!nearest || d < distance)) {
            nearest = &v;
            distance = d;
        }
    }
    Variant* chosen = nearest;
    if (!nearest || settling_.Settled(&entry, static_cast<int>(look), width, height)) {
        if (batching_) {
            const bool noted = std::any_of(batch_.begin(), batch_.end(), [&](const Noted& n) {
                return n.entry == &entry && n.look == look && n.job.width == width && n.job.height == height;
            });
            if (!noted) {
                batch_.push_back({&entry, look, JobFor(named->first, entry, width, height)});
                // A picture that replaces no size and is made whole goes to the workers at once, so
                // that it is made while the rest of the frame is noted (a screen's background first).
                Noted& added = batch_.back();
                if (workers_ && inTextures_ && entry.variants.empty() &&
                    (BandsOf(width, height) == 1 || disk_.Has(added.job.file, entry.key, width, height))) {
                    Place(added, added.job);
                    added.started = true;
                    workers_->Start(added.job);
                }
            }
            // Stands in until the batch is made, and is not counted as drawn: the frame is noted again
            // with the new size, so the stand-in may make room for it.
            ++standIns_;
            return nearest ? &nearest->sprite : nullptr;
        } else {
            // A picture that cannot be rasterised is reported once and no longer drawn.
            RasterJob job = JobFor(named->first, entry, width, height);
            RunRasterJob(job, disk_);
            chosen = Keep(entry, look, job);
            Store(job);
            if (!chosen)
                return nullptr;
        }
    } else {
        ++standIns_;
    }
    chosen->lastUsed = frame_;
    return &chosen->sprite;
}

void PictureCache::FinishBatch() {
    batching_ = false;
    if (batch_.empty())
        return;
    // What the threads run: a picture's whole job, or the bands of a large one that the disk cache does
    // not hold, so that no one picture (a screen's background) keeps the others' threads waiting. Each
    // piece notes which picture of the batch it is for.
    struct Piece {
        size_t noted;
        RasterJob job;
        bool band = false;
    };
    std::vector<Piece> pieces;
    // Of a picture made in bands, the whole surface they go into, unless they go straight into its
    // texture.
    std::vector<SDL_Surface*> wholes(batch_.size(), nullptr);
    std::vector<bool> banded(batch_.size(), false);
    for (size_t i = 0; i < batch_.size(); ++i) {
        Noted& noted = batch_[i];
        if (noted.started)
            continue;
        // Before the new pixels are made, so the sizes they replace are not held beside them.
        MakeRoom(*noted.entry, noted.look, int64_t{noted.job.width} * noted.job.height);
        const int bands = workers_ ? BandsOf(noted.job.width, noted.job.height) : 1;
        if (bands > 1 && !disk_.Has(noted.job.file, noted.job.key, noted.job.width, noted.job.height)) {
            // A texture keeps the bands as rasterised, and the disk cache is written from it, unless the
            // look darkens them there.
            if (inTextures_ && noted.look == Look::Normal)
                Place(noted, noted.job);
            if (!noted.job.place)
                wholes[i] = Uncleared(noted.job.width, noted.job.height);
            banded[i] = noted.job.place || wholes[i];
        }
        if (!banded[i]) {
            pieces.push_back({i, noted.job});
            continue;
        }
        for (int band = 0, top = 0; band < bands; ++band) {
            const int bottom = static_cast<int>(int64_t{noted.job.height} * (band + 1) / bands);
            RasterJob piece = noted.job;
            piece.into = wholes[i];
            piece.top = top;
            piece.rows = bottom - top;
            pieces.push_back({i, piece, true});
            top = bottom;
        }
    }
    // The largest first, so that the last piece to start is a short one.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        const auto area = [](const RasterJob& j) { return int64_t{j.width} * (j.into ? j.rows : j.height); };
        return area(a.job) > area(b.job);
    });
    std::vector<RasterJob> jobs;
    jobs.reserve(pieces.size());
    for (Piece& piece : pieces)
        jobs.push_back(std::move(piece.job));
    // Each picture's texture is made and locked as its first piece is handed out, largest first, while
    // the workers already make those handed out before (a new texture's memory is cleared by SDL).
    std::function<void(RasterJob&)> placing;
    if (inTextures_)
        placing = [&](RasterJob& job) {
            Place(batch_[pieces[static_cast<size_t>(&job - jobs.data())].noted], job);
        };
    if (workers_)
        workers_->RunAll(jobs, placing);
    else
        for (RasterJob& job : jobs) {
            if (placing)
                placing(job);
            RunRasterJob(job, disk_);
        }
    // Those started early are done too. A picture made in bands is whole, and in place, when every band
    // is.
    std::vector<RasterJob> made(batch_.size());
    std::vector<SDL_Texture*> textures(batch_.size(), nullptr);
    for (size_t i = 0; i < batch_.size(); ++i) {
        textures[i] = batch_[i].texture;
        if (batch_[i].started)
            made[i] = std::move(batch_[i].job);
        if (banded[i]) {
            made[i] = batch_[i].job;
            made[i].pixels = wholes[i];
            made[i].fresh = true;
            made[i].placed = textures[i] != nullptr;
        }
    }
    for (size_t p = 0; p < jobs.size(); ++p) {
        RasterJob& result = made[pieces[p].noted];
        if (!pieces[p].band) {
            result = std::move(jobs[p]);
        } else if (!jobs[p].problem.empty()) {
            // A band missing, the picture is not drawn.
            if (result.fresh) {
                SDL_FreeSurface(std::exchange(result.pixels, nullptr));
                result.problem = jobs[p].problem;
                result.fresh = false;
            }
            result.placed = false;
        } else if (!jobs[p].placed) {
            result.placed = false;
        }
    }
    for (size_t i = 0; i < made.size(); ++i) {
        RasterJob& job = made[i];
        if (textures[i])
            SDL_UnlockTexture(textures[i]);
        if (banded[i] && job.placed) {
            // Read in place: darkening keeps each pixel's alpha.
            SDL_Surface* whole = PlaceSurface(job);
            job.opaque = whole && Opaque(*whole);
            job.core = job.opaque || !whole ? SDL_Rect{} : OpaqueCore(*whole);
            SDL_FreeSurface(whole);
        }
        Entry& entry = *batch_[i].entry;
        if (textures[i] && (!job.placed || entry.failed))
            SDL_DestroyTexture(std::exchange(textures[i], nullptr));
        // Not in place (no texture could be locked, or the place not written): uploaded as before.
        if (textures[i])
            Add(entry, batch_[i].look, Sprite{textures[i], job.width, job.height, job.opaque, job.core});
        else if (!entry.failed)
            Keep(entry, batch_[i].look, job);
        Store(job, textures[i]);
    }
    batch_.clear();
}

void PictureCache::EndFrame() {
    if (workers_)
        SayCacheProblem(workers_->TakeWriteProblem());
    std::erase_if(retired_, [&](SDL_Texture* texture) {
        const bool written = !workers_->Reading(texture);
        if (written)
            SDL_DestroyTexture(texture);
        return written;
    });
    settling_.NextFrame();
    ++frame_;
    if (frame_ % kSweepEvery != 0)
        return;
    for (auto& [name, entry] : entries_) {
        if (entry.variants.size() < 2)
            continue;
        uint64_t newest = 0;
        for (const auto& v : entry.variants)
            newest = std::max(newest, v.lastUsed);
        std::erase_if(entry.variants, [&](Variant& v) {
            bool stale = v.lastUsed != newest && v.lastUsed + kUnusedFor < frame_;
            if (stale)
                Free(v);
            return stale;
        });
    }
}

} // namespace sdl
