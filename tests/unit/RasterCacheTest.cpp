#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <span>
#include <vector>

#include <zlib.h>

#include "backends/sdl/OffscreenTarget.h"
#include "backends/sdl/PictureCache.h"
#include "backends/sdl/PicturePixels.h"
#include "backends/sdl/RasterDiskCache.h"
#include "backends/sdl/RasterJob.h"
#include "backends/sdl/SdlLibraries.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using test_support::FilesIn;
using test_support::ReadBytes;
using test_support::WriteBytes;

const fs::path kArt = fs::path(TESSARIN_DATA) / "art";

// A surface's pixels row by row, without its padding.
std::string Bytes(const SDL_Surface* surface) {
    std::string bytes;
    for (int y = 0; y < surface->h; ++y)
        bytes.append(static_cast<const char*>(surface->pixels) + y * surface->pitch,
                     static_cast<size_t>(surface->w) * 4);
    return bytes;
}

// How far two ARGB8888 pictures of one size are apart: the largest difference of a channel, and how many
// pixels differ at all. A pixel wholly transparent in both is alike whatever its colour (the rasteriser
// colours such a pixel from its neighbours, which a band's first and last rows have fewer of).
struct Apart {
    int most = 0;
    size_t pixels = 0;
};
Apart Compare(const std::string& a, const std::string& b) {
    Apart apart;
    for (size_t i = 0; i + 4 <= std::min(a.size(), b.size()); i += 4) {
        if (a[i + 3] == 0 && b[i + 3] == 0)
            continue;
        int most = 0;
        for (size_t c = i; c < i + 4; ++c)
            most =
                std::max(most, std::abs(static_cast<unsigned char>(a[c]) - static_cast<unsigned char>(b[c])));
        apart.most = std::max(apart.most, most);
        apart.pixels += most > 0;
    }
    return apart;
}

class RasterCacheTest : public testing::Test {
protected:
    struct Made {
        std::string pixels; // empty when there were none
        std::string problem, cacheProblem;
        bool fresh = false; // rasterised, not read from the cache
    };
    // One job for the game's picture at width x height through the cache.
    Made Make(const sdl::RasterDiskCache& disk, const char* file, int width, int height) {
        std::string& svg = svgs[file];
        if (svg.empty())
            svg = ReadBytes(kArt / file);
        sdl::RasterJob job;
        job.file = file;
        job.svg = &svg;
        job.key = sdl::RasterDiskCache::KeyOf(svg);
        job.width = width;
        job.height = height;
        sdl::RunRasterJob(job, disk);
        Made made{job.pixels ? Bytes(job.pixels) : "", job.problem, "", job.fresh};
        if (job.fresh)
            made.cacheProblem = disk.Write(file, job.key, *job.pixels);
        SDL_FreeSurface(job.pixels);
        return made;
    }
    fs::path Entry(const char* file, int width, int height) {
        return disk.EntryPath(file, sdl::RasterDiskCache::KeyOf(ReadBytes(kArt / file)), width, height);
    }

    test_support::TempFolder temp{"tessarin-raster-cache"};
    sdl::SdlLibraries libraries{0};
    sdl::RasterDiskCache disk{temp.Path() / "pictures"};
    sdl::RasterDiskCache none;
    std::map<std::string, std::string> svgs;
};

TEST_F(RasterCacheTest, AHitGivesTheSamePixelsAsAFreshRasterAndIsReadAsItStands) {
    struct Case {
        const char* file;
        int width, height;
    } cases[] = {{"background.svg", 540, 960},
                 {"coin.svg", 45, 45},
                 {"hand_left.svg", 150, 151},
                 {"button_round.svg", 1, 1}};
    for (const Case& c : cases) {
        const Made fresh = Make(none, c.file, c.width, c.height);
        ASSERT_FALSE(fresh.pixels.empty()) << c.file << ": " << fresh.problem;
        EXPECT_EQ(Make(disk, c.file, c.width, c.height).pixels, fresh.pixels) << c.file << ", the first time";
        ASSERT_TRUE(fs::exists(Entry(c.file, c.width, c.height))) << c.file;
        const Made hit = Make(disk, c.file, c.width, c.height);
        EXPECT_FALSE(hit.fresh) << c.file;
        EXPECT_EQ(hit.pixels, fresh.pixels) << c.file << ", from the cache";
    }
    // Another picture's entry of the right size in its place is what comes back: the hit is a read.
    const fs::path coin = Entry("coin.svg", 45, 45);
    SDL_Surface* other = IMG_Load(Entry("background.svg", 540, 960).c_str());
    ASSERT_NE(other, nullptr);
    SDL_Rect corner{0, 0, 45, 45};
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 45, 45, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_BlitSurface(other, &corner, small, nullptr);
    IMG_SavePNG(small, coin.c_str());
    EXPECT_EQ(Make(disk, "coin.svg", 45, 45).pixels, Bytes(small));
    SDL_FreeSurface(small);
    SDL_FreeSurface(other);
}

// Pixels written to an entry read back as they stand, colour under every alpha included (the rasteriser's
// pixels are not premultiplied, so a faint edge keeps its full colour), from rows with padding after
// them; and the entry is a PNG another decoder reads to the same pixels.
TEST_F(RasterCacheTest, AnEntryReadsBackToTheSamePixelsAndIsAPngForAnyDecoder) {
    const Uint32 edges[] = {0x00000000, 0x00123456, 0x01ffffff, 0x02fe0180, 0x7f808080,
                            0x80ff0000, 0xfe00ff00, 0xff0000ff, 0xffffffff, 0x10ffffff};
    const Uint32 opaque[] = {0xff000000, 0xff123456, 0xfffefdfc, 0xff0000ff, 0xffff0000, 0xff00ff00};
    struct Case {
        const char* name;
        std::span<const Uint32> colours;
        int width, height;
    } cases[] = {{"edges", edges, 5, 2}, {"opaque", opaque, 3, 2}, {"one pixel", {edges + 2, 1}, 1, 1}};
    for (const Case& c : cases) {
        // Rows of width pixels, each followed by three padding pixels that must not be written.
        const int pitchPixels = c.width + 3;
        std::vector<Uint32> rows(static_cast<size_t>(pitchPixels) * c.height, 0xdeadbeef);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                rows[static_cast<size_t>(y) * pitchPixels + x] =
                    c.colours[static_cast<size_t>(y) * c.width + x];
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(rows.data(), c.width, c.height, 32,
                                                                 pitchPixels * 4, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(pixels, nullptr);
        ASSERT_EQ(disk.Write(c.name, 7, *pixels), "") << c.name;
        SDL_Surface* read = disk.Read(c.name, 7, c.width, c.height);
        ASSERT_NE(read, nullptr) << c.name;
        EXPECT_EQ(read->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888)) << c.name;
        EXPECT_EQ(Bytes(read), Bytes(pixels)) << c.name;
        SDL_Surface* other = IMG_Load(disk.EntryPath(c.name, 7, c.width, c.height).c_str());
        ASSERT_NE(other, nullptr) << c.name << ": " << IMG_GetError();
        SDL_Surface* otherArgb = SDL_ConvertSurfaceFormat(other, SDL_PIXELFORMAT_ARGB8888, 0);
        EXPECT_EQ(Bytes(otherArgb), Bytes(pixels)) << c.name << ", read by SDL_image";
        for (SDL_Surface* surface : {pixels, read, other, otherArgb})
            SDL_FreeSurface(surface);
    }
}

TEST_F(RasterCacheTest, ADamagedEntryIsRasterisedAgainAndReplaced) {
    const Made fresh = Make(disk, "coin.svg", 45, 45);
    const fs::path entry = Entry("coin.svg", 45, 45);
    const std::string good = ReadBytes(entry);
    ASSERT_GT(good.size(), 100u);
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x10);
    std::string lastCrc = good;
    lastCrc[good.size() - 1] = static_cast<char>(lastCrc[good.size() - 1] ^ 0x01);
    // A valid PNG of another size at the entry's name.
    Make(disk, "coin.svg", 44, 45);
    const std::string otherSize = ReadBytes(Entry("coin.svg", 44, 45));
    struct Case {
        const char* damage;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"cut by its last byte", good.substr(0, good.size() - 1)},
        {"a byte changed inside the pixels", flipped},
        {"a byte changed in the closing checksum", lastCrc},
        {"a picture of another size", otherSize},
        {"not a PNG", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
        {"a PNG's signature and nothing else", good.substr(0, 8)},
        {"something after its end", good + "more"},
    };
    for (const Case& c : cases) {
        WriteBytes(entry, c.bytes);
        const Made again = Make(disk, "coin.svg", 45, 45);
        EXPECT_TRUE(again.fresh) << c.damage;
        EXPECT_TRUE(again.pixels == fresh.pixels) << c.damage;
        EXPECT_EQ(again.cacheProblem, "") << c.damage;
        EXPECT_TRUE(ReadBytes(entry) == good) << c.damage << ": replaced by the fresh raster";
    }
    // A folder in the entry's place cannot be replaced: the raster is still drawn, the reason given.
    fs::remove(entry);
    fs::create_directory(entry);
    const Made blocked = Make(disk, "coin.svg", 45, 45);
    EXPECT_EQ(blocked.pixels, fresh.pixels);
    EXPECT_NE(blocked.cacheProblem, "");
}

TEST_F(RasterCacheTest, KeepsAFewSizesOfAPictureAndNoneFromItsOlderBytes) {
    // An entry of the picture made from other bytes, and one of a picture whose name starts alike.
    fs::create_directories(disk.Folder());
    const fs::path older = disk.EntryPath("coin.svg", 12345, 45, 45);
    const fs::path lookalike = disk.EntryPath("coin.svg.svg", 12345, 45, 45);
    WriteBytes(older, "old");
    WriteBytes(lookalike, "other");
    for (int width = 40; width < 40 + sdl::RasterDiskCache::SizesKept + 3; ++width)
        ASSERT_EQ(Make(disk, "coin.svg", width, 45).cacheProblem, "");
    const std::vector<std::string> names = FilesIn(disk.Folder());
    EXPECT_FALSE(fs::exists(older));
    EXPECT_TRUE(fs::exists(lookalike)) << "another picture's entry stays";
    EXPECT_EQ(names.size(), static_cast<size_t>(sdl::RasterDiskCache::SizesKept) + 1);
    EXPECT_TRUE(fs::exists(Entry("coin.svg", 40 + sdl::RasterDiskCache::SizesKept + 2, 45)))
        << "the newest is kept";
}

// Frames of a window's cache with workers until `done` holds, for at most two seconds: the workers
// write the cache between batches.
template <class Done> bool FramesUntil(sdl::PictureCache& cache, Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        cache.BeginBatch();
        for (const char* file : {"coin.svg", "logo.svg", "panel.svg"})
            cache.Get(file, sdl::Look::Normal, 40, 40);
        cache.FinishBatch();
        for (const char* file : {"coin.svg", "logo.svg", "panel.svg"})
            EXPECT_NE(cache.Get(file, sdl::Look::Normal, 40, 40), nullptr) << file;
        cache.EndFrame();
        SDL_Delay(5);
    }
    return true;
}

TEST_F(RasterCacheTest, TheWorkersWriteTheCacheAfterTheFrameAndANextStartReadsIt) {
    sdl::OffscreenTarget target(64, 64);
    std::vector<std::string> lines;
    const sdl::LogLine log = [&](const std::string& line) { lines.push_back(line); };
    {
        sdl::PictureCache cache(target.Renderer(), kArt, log, {disk.Folder(), 2});
        EXPECT_TRUE(FramesUntil(
            cache, [&] { return fs::exists(disk.Folder()) && FilesIn(disk.Folder()).size() == 3; }));
    }
    EXPECT_FALSE(Make(disk, "logo.svg", 40, 40).fresh);
    // A start that quits while its pictures are still being written leaves whole entries or none.
    fs::remove_all(disk.Folder());
    {
        sdl::PictureCache cache(target.Renderer(), kArt, log, {disk.Folder(), 2});
        cache.BeginBatch();
        for (const char* file : {"background.svg", "coin.svg", "logo.svg", "panel.svg"})
            cache.Get(file, sdl::Look::Locked, 300, 300);
        cache.FinishBatch();
    }
    if (fs::exists(disk.Folder()))
        for (const std::string& name : FilesIn(disk.Folder())) {
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
            EXPECT_FALSE(Make(disk, name.substr(0, name.find(".svg") + 4).c_str(), 300, 300).fresh) << name;
        }
    EXPECT_TRUE(lines.empty()) << lines[0];
}

// With workers, a large picture the cache does not hold is made in bands: the same picture, written to
// the cache whole and read back by the next start; a damaged entry is never taken for a hit, but is made
// again (whole) and replaced.
TEST_F(RasterCacheTest, ALargePictureMadeInBandsIsKeptWholeAndADamagedEntryIsMadeAgain) {
    sdl::OffscreenTarget target(540, 960);
    std::vector<std::string> lines;
    const sdl::LogLine log = [&](const std::string& line) { lines.push_back(line); };
    const Made whole = Make(none, "background.svg", 540, 960);
    const fs::path entry = Entry("background.svg", 540, 960);
    auto drawn = [&](const sdl::Sprite* sprite) {
        SDL_RenderClear(target.Renderer());
        SDL_RenderCopy(target.Renderer(), sprite->texture, nullptr, nullptr);
        return Bytes(target.Surface());
    };
    auto start = [&](const char* when) {
        sdl::PictureCache cache(target.Renderer(), kArt, log, {disk.Folder(), 2});
        cache.BeginBatch();
        cache.Get("background.svg", sdl::Look::Normal, 540, 960);
        cache.FinishBatch();
        const sdl::Sprite* sprite = cache.Get("background.svg", sdl::Look::Normal, 540, 960);
        EXPECT_NE(sprite, nullptr) << when;
        const std::string pixels = sprite ? drawn(sprite) : "";
        EXPECT_LE(Compare(pixels, whole.pixels).most, 2) << when;
        // The worker writes the entry after the frame; the test waits for it as a later frame would.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(fs::exists(entry) && !Make(disk, "background.svg", 540, 960).fresh) &&
               std::chrono::steady_clock::now() < until)
            SDL_Delay(5);
        return pixels;
    };
    const std::string banded = start("made in bands");
    const Made hit = Make(disk, "background.svg", 540, 960);
    EXPECT_FALSE(hit.fresh);
    EXPECT_EQ(hit.pixels, banded) << "written whole, as drawn";
    const std::string good = ReadBytes(entry);
    WriteBytes(entry, good.substr(0, good.size() / 2));
    start("made again over a damaged entry");
    const Made again = Make(disk, "background.svg", 540, 960);
    EXPECT_FALSE(again.fresh) << "replaced by a whole entry";
    EXPECT_EQ(again.pixels, whole.pixels) << "made whole: the entry was there";
    EXPECT_TRUE(lines.empty()) << lines[0];
}

// Under the software renderer the entry of a fresh picture is written from its texture's pixels. A
// picture let go before its entry is written (made in bands, or whole) keeps its texture until the write
// has read it: every entry is the picture as drawn.
TEST_F(RasterCacheTest, APictureLetGoBeforeItsEntryIsWrittenIsStillWrittenAsDrawn) {
    sdl::OffscreenTarget target(540, 960);
    std::vector<std::string> lines;
    const sdl::LogLine log = [&](const std::string& line) { lines.push_back(line); };
    const Made background = Make(none, "background.svg", 540, 960);
    const Made coin = Make(none, "coin.svg", 90, 90);
    {
        sdl::PictureCache cache(target.Renderer(), kArt, log, {disk.Folder(), 2});
        cache.BeginBatch();
        cache.Get("background.svg", sdl::Look::Normal, 540, 960);
        cache.Get("coin.svg", sdl::Look::Normal, 90, 90);
        cache.FinishBatch();
        const struct {
            const char* file;
            int width, height;
        } made[] = {{"background.svg", 540, 960}, {"coin.svg", 90, 90}};
        for (const auto& [file, width, height] : made) {
            const sdl::Sprite* sprite = cache.Get(file, sdl::Look::Normal, width, height);
            ASSERT_NE(sprite, nullptr) << file;
            EXPECT_TRUE(cache.LetGo(sprite->texture)) << file;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(fs::exists(disk.Folder()) && FilesIn(disk.Folder()).size() == 2) &&
               std::chrono::steady_clock::now() < until) {
            cache.EndFrame();
            SDL_Delay(5);
        }
        EXPECT_EQ(cache.TextureCount(), 0u);
    }
    const Made backgroundHit = Make(disk, "background.svg", 540, 960);
    const Made coinHit = Make(disk, "coin.svg", 90, 90);
    EXPECT_FALSE(backgroundHit.fresh);
    EXPECT_LE(Compare(backgroundHit.pixels, background.pixels).most, 2);
    EXPECT_FALSE(coinHit.fresh);
    EXPECT_EQ(coinHit.pixels, coin.pixels);
    EXPECT_TRUE(lines.empty()) << lines[0];
}

// Under the software renderer a batch's pictures are made straight into their textures' pixels: an entry
// is decoded into the texture as it stands (in both looks), and a damaged one, also one whose fault only
// shows halfway through decoding, is rasterised again into it and replaced.
TEST_F(RasterCacheTest, AnEntryDecodedIntoItsTextureIsDrawnAsItStandsAndADamagedOneIsMadeAgain) {
    sdl::OffscreenTarget target(45, 45);
    std::vector<std::string> lines;
    const sdl::LogLine log = [&](const std::string& line) { lines.push_back(line); };
    auto drawn = [&](sdl::Look look, int workers) {
        sdl::PictureCache cache(target.Renderer(), kArt, log, {disk.Folder(), workers});
        cache.BeginBatch();
        cache.Get("coin.svg", look, 45, 45);
        cache.FinishBatch();
        const sdl::Sprite* sprite = cache.Get("coin.svg", look, 45, 45);
        EXPECT_NE(sprite, nullptr);
        SDL_SetRenderDrawColor(target.Renderer(), 10, 200, 30, 255);
        SDL_RenderClear(target.Renderer());
        if (sprite)
            SDL_RenderCopy(target.Renderer(), sprite->texture, nullptr, nullptr);
        return Bytes(target.Surface());
    };
    const sdl::Look looks[] = {sdl::Look::Normal, sdl::Look::Locked};
    std::map<sdl::Look, std::string> fresh;
    for (sdl::Look look : looks) {
        fresh[look] = drawn(look, 0);
        EXPECT_EQ(drawn(look, 0), fresh[look]) << "from the entry";
        EXPECT_EQ(drawn(look, 2), fresh[look]) << "from the entry, on the workers";
    }
    const fs::path entry = Entry("coin.svg", 45, 45);
    const std::string good = ReadBytes(entry);
    {
        // A picture new to the cache goes to the workers as it is asked for; a cache that goes before
        // the batch is finished waits for it (the sanitizer build tells a write into a freed texture).
        sdl::PictureCache cache(target.Renderer(), kArt, log, {disk.Folder(), 2});
        cache.BeginBatch();
        EXPECT_EQ(cache.Get("coin.svg", sdl::Look::Normal, 45, 45), nullptr);
    }

    // An entry of other pixels (see-through stripes) is what is drawn, greyed for the locked look.
    SDL_Surface* stripes = SDL_CreateRGBSurfaceWithFormat(0, 45, 45, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 45; ++x)
            static_cast<Uint32*>(stripes->pixels)[y * stripes->pitch / 4 + x] =
                (y % 3 ? 0xff000000u : 0x80000000u) | static_cast<Uint32>(x * 5) << 16 | 0x4080u;
    ASSERT_EQ(disk.Write("coin.svg", sdl::RasterDiskCache::KeyOf(ReadBytes(kArt / "coin.svg")), *stripes),
              "");
    for (sdl::Look look : looks) {
        SDL_Surface* expected = SDL_DuplicateSurface(stripes);
        if (look == sdl::Look::Locked)
            sdl::Darken(*expected);
        sdl::OffscreenTarget alone(45, 45);
        SDL_Texture* texture = SDL_CreateTextureFromSurface(alone.Renderer(), expected);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(alone.Renderer(), 10, 200, 30, 255);
        SDL_RenderClear(alone.Renderer());
        SDL_RenderCopy(alone.Renderer(), texture, nullptr, nullptr);
        EXPECT_EQ(drawn(look, 2), Bytes(alone.Surface())) << static_cast<int>(look);
        SDL_DestroyTexture(texture);
        SDL_FreeSurface(expected);
    }
    SDL_FreeSurface(stripes);

    // The compressed pixels cut in half in a file otherwise whole, every checksum right: only decoding
    // finds it, after half the rows are in the texture.
    const size_t idat = good.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    uint32_t length = 0;
    for (size_t i = idat - 4; i < idat; ++i)
        length = length << 8 | static_cast<unsigned char>(good[i]);
    ASSERT_GT(length, 40u);
    const auto bigEndian = [](uint32_t value) {
        std::string bytes;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>(value >> shift);
        return bytes;
    };
    const std::string half = good.substr(idat, 4 + length / 2);
    const std::string halfPixels =
        good.substr(0, idat - 4) + bigEndian(length / 2) + half +
        bigEndian(static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(half.data()), static_cast<uInt>(half.size())))) +
        good.substr(idat + 4 + length + 4);
    const struct {
        const char* damage;
        std::string bytes;
    } cases[] = {{"cut in half", good.substr(0, good.size() / 2)},
                 {"half its pixels, checksums right", halfPixels},
                 {"not a PNG", "<svg/>"}};
    for (const auto& c : cases)
        for (sdl::Look look : looks) {
            WriteBytes(entry, c.bytes);
            EXPECT_EQ(drawn(look, 0), fresh[look]) << c.damage;
            EXPECT_TRUE(ReadBytes(entry) == good) << c.damage << ": replaced by the fresh raster";
        }
    EXPECT_TRUE(lines.empty()) << lines[0];
}

TEST_F(RasterCacheTest, AFolderThatCannotBeWrittenCostsOneLineAndEveryPictureIsStillDrawn) {
    WriteBytes(temp.Path() / "file", "a file, not a folder");
    sdl::OffscreenTarget target(64, 64);
    std::vector<std::string> lines;
    const sdl::LogLine log = [&](const std::string& line) { lines.push_back(line); };
    for (int workers : {0, 2}) {
        lines.clear();
        sdl::PictureCache cache(target.Renderer(), kArt, log, {temp.Path() / "file" / "pictures", workers});
        EXPECT_TRUE(FramesUntil(cache, [&] { return !lines.empty(); })) << workers;
        int frames = 0;
        EXPECT_TRUE(FramesUntil(cache, [&] { return ++frames > 20; }));
        ASSERT_EQ(lines.size(), 1u) << workers;
        EXPECT_NE(lines[0].find("cannot be written"), std::string::npos) << lines[0];
    }
}

// A picture rasterised in bands, each into its rows of one surface, is the picture rasterised whole:
// the game's background as a window cuts it (in three bands and in seven, as a window does), and pictures
// with a view box away from the origin or none, in uneven bands down to one row. (The rasteriser steps along
// a slanting edge in fixed point from where it enters the picture, so such an edge may lie a fraction of a
// pixel apart in a band; these pictures' edges are upright or level, and the background's slant too little to
// show: in seven bands 320 of its 518 K pixels differ, by two levels at most.)
TEST_F(RasterCacheTest, APictureRasterisedInBandsIsThePictureRasterisedWhole) {
    svgs["moved.svg"] = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-20 35 80 60"><defs>
        <linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#c83"/>
        <stop offset="1" stop-color="#246"/></linearGradient></defs>
        <rect x="-20" y="35" width="80" height="60" fill="url(#g)"/>
        <rect x="-10" y="50.3" width="33" height="20.6" fill="#fff" stroke="#000" stroke-width="3" opacity="0.6"/>
        <rect x="30" y="81" width="20" height="1" fill="#0f0"/></svg>)svg";
    svgs["sized.svg"] = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="90">
        <rect x="3" y="10.5" width="20" height="60" fill="#3a5" opacity="0.6"/>
        <rect x="0" y="44" width="30" height="0.5" fill="#a35"/></svg>)svg";
    struct Case {
        const char* file;
        int width, height;
        std::vector<int> tops; // where each band starts
    } cases[] = {
        {"background.svg", 540, 960, {0, 320, 640}},
        {"background.svg", 540, 960, {0, 137, 274, 411, 548, 685, 822}},
        {"moved.svg", 160, 120, {0, 1, 2, 33, 90, 119}},
        {"sized.svg", 45, 135, {0, 66, 67, 68}},
    };
    for (const Case& c : cases) {
        if (svgs[c.file].empty())
            svgs[c.file] = ReadBytes(kArt / c.file);
        const Made whole = Make(none, c.file, c.width, c.height);
        ASSERT_FALSE(whole.pixels.empty()) << c.file << ": " << whole.problem;
        SDL_Surface* into =
            SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(into, nullptr);
        for (size_t b = 0; b < c.tops.size(); ++b) {
            sdl::RasterJob band;
            band.file = c.file;
            band.svg = &svgs[c.file];
            band.key = sdl::RasterDiskCache::KeyOf(svgs[c.file]);
            band.width = c.width;
            band.height = c.height;
            band.into = into;
            band.top = c.tops[b];
            band.rows = (b + 1 < c.tops.size() ? c.tops[b + 1] : c.height) - c.tops[b];
            sdl::RunRasterJob(band, disk);
            EXPECT_EQ(band.problem, "") << c.file << " from row " << band.top;
            EXPECT_EQ(band.pixels, nullptr) << "a band's pixels are its surface's";
        }
        const Apart apart = Compare(Bytes(into), whole.pixels);
        EXPECT_LE(apart.most, 2) << c.file << " in " << c.tops.size() << " bands";
        EXPECT_LE(apart.pixels, whole.pixels.size() / 4 / 100) << c.file;
        SDL_FreeSurface(into);
        EXPECT_TRUE(FilesIn(temp.Path()).empty()) << "a band neither reads nor writes the cache";
    }
}

// Every picture of the game drawn from a cache that makes them on worker threads, and from one that
// makes them one by one on this thread: the same pixels on the target, for both looks.
TEST(PictureCacheThreads, TheWorkersMakeTheSamePicturesAsTheMainThreadAlone) {
    sdl::SdlLibraries libraries{0};
    sdl::OffscreenTarget target(200, 200);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(kArt))
        if (entry.path().extension() == ".svg")
            files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    std::vector<std::string> lines;
    const sdl::LogLine log = [&](const std::string& line) { lines.push_back(line); };
    sdl::PictureCache serial(target.Renderer(), kArt, log);
    sdl::PictureCache threaded(target.Renderer(), kArt, log, {{}, 3});

    auto size = [](size_t i) { return 20 + static_cast<int>(i * 37 % 180); };
    threaded.BeginBatch();
    for (size_t i = 0; i < files.size(); ++i)
        for (sdl::Look look : {sdl::Look::Normal, sdl::Look::Locked})
            EXPECT_EQ(threaded.Get(files[i], look, size(i), size(i + 1)), nullptr) << "only noted in a batch";
    threaded.FinishBatch();
    EXPECT_EQ(threaded.TextureCount(), 2 * files.size());

    auto drawn = [&](const sdl::Sprite* sprite) {
        SDL_SetRenderDrawColor(target.Renderer(), 10, 20, 30, 255);
        SDL_RenderClear(target.Renderer());
        SDL_RenderCopy(target.Renderer(), sprite->texture, nullptr, nullptr);
        return Bytes(target.Surface());
    };
    for (size_t i = 0; i < files.size(); ++i)
        for (sdl::Look look : {sdl::Look::Normal, sdl::Look::Locked}) {
            const sdl::Sprite* a = serial.Get(files[i], look, size(i), size(i + 1));
            const sdl::Sprite* b = threaded.Get(files[i], look, size(i), size(i + 1));
            ASSERT_NE(a, nullptr) << files[i];
            ASSERT_NE(b, nullptr) << files[i];
            EXPECT_EQ(a->opaque, b->opaque) << files[i];
            EXPECT_EQ(drawn(a), drawn(b)) << files[i];
        }
    EXPECT_TRUE(lines.empty()) << lines[0];
}

} // namespace
