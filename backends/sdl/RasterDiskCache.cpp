/*
 * Maps a picture, its key and its pixel size to one PNG file name, which lookups, reads and writes
 * share. Writing replaces that file durably and then prunes the same picture's other entries;
 * reading passes the size-limited file bytes to the PNG decoder, which checks them. With no folder
 * set, lookups miss and writes return an empty string, just as on success. The object holds only
 * the folder path, so what calls share is the folder's contents.
 */
#include "backends/sdl/RasterDiskCache.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <vector>

#include "backends/desktop/DurableReplace.h"
#include "backends/desktop/HomeFolder.h"
#include "backends/sdl/PictureCache.h"
#include "backends/sdl/RasterPng.h"
#include "engine/Fnv1a.h"
#include "platform/OutsideFile.h"

namespace sdl {

namespace fs = std::filesystem;

namespace {

// A PNG of the largest texture allowed, with room for a poor compression.
constexpr size_t kMaxEntryBytes = static_cast<size_t>(PictureCache::MaxPixels) * 4 + (size_t{1} << 20);

// A file name stands for itself only: a picture in a subfolder is flattened into one name.
std::string Flat(std::string_view picture) {
    std::string name(picture);
    // A slash left in would point EntryPath into a subfolder, which WriteEncoded does not create
    // and Prune does not list.
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

std::string Suffix() {
    return ".v" + std::to_string(RasterDiskCache::FormatVersion) + ".png";
}

} // namespace

fs::path RasterDiskCache::DefaultFolder() {
    return desktop::XdgFolder("XDG_CACHE_HOME", ".cache") / "pictures";
}

uint64_t RasterDiskCache::KeyOf(std::string_view svg) {
    // The bytes and their length: the folder is the player's own, so only a chance collision could
    // show a wrong picture, and 64 bits make that negligible for a few dozen files.
    engine::Fnv1a key;
    key.Add(svg.data(), svg.size());
    // Widened to 64 bits so that the length adds eight bytes to the key whatever the size of
    // size_t.
    const uint64_t length = svg.size();
    key.Add(&length, sizeof length);
    return key.Value();
}

fs::path RasterDiskCache::EntryPath(std::string_view picture, uint64_t key, int width, int height) const {
    char middle[64];
    // The key is padded to 16 hex digits: "a.svg" at 64x48 with key 0x1f becomes
    // "a.svg.64x48.000000000000001f.v2.png". Prune takes this layout apart again, so the two must
    // change together.
    std::snprintf(middle, sizeof middle, ".%dx%d.%016llx", width, height,
                  static_cast<unsigned long long>(key));
    return folder_ / (Flat(picture) + middle + Suffix());
}

bool RasterDiskCache::Has(std::string_view picture, uint64_t key, int width, int height) const {
    std::error_code ec;
    return Enabled() && fs::exists(EntryPath(picture, key, width, height), ec);
}

SDL_Surface* RasterDiskCache::Read(std::string_view picture, uint64_t key, int width, int height) const {
    if (!Enabled())
        return nullptr;
    const platform::OutsideFile file =
        platform::ReadOutsideFile(EntryPath(picture, key, width, height), kMaxEntryBytes);
    if (file.outcome != platform::OutsideFile::Outcome::Read)
        return nullptr;
    return DecodePng(file.bytes, width, height);
}

// Decoding goes straight into the caller's pixels, so a failure part way can leave some rows
// overwritten; after false the caller must fill them all again.
bool RasterDiskCache::ReadInto(std::string_view picture, uint64_t key, int width, int height, void* pixels,
                               int pitch) const {
    if (!Enabled())
        return false;
    const platform::OutsideFile file =
        platform::ReadOutsideFile(EntryPath(picture, key, width, height), kMaxEntryBytes);
    return file.outcome == platform::OutsideFile::Outcome::Read &&
           DecodePngInto(file.bytes, width, height, pixels, pitch);
}

std::string RasterDiskCache::Write(std::string_view picture, uint64_t key, SDL_Surface& pixels) const {
    if (!Enabled())
        return {};
    return WriteEncoded(picture, key, pixels.w, pixels.h, EncodePng(pixels));
}

std::string RasterDiskCache::WriteEncoded(std::string_view picture, uint64_t key, int width, int height,
                                          const EncodedPng& png) const {
    if (!Enabled())
        return {};
    if (!png.problem.empty())
        return png.problem;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // The error code is tested, not the return value, which is also false when the folder already
    // exists.
    if (ec)
        return "cannot make " + folder_.string() + " (" + ec.message() + ")";
    const fs::path entry = EntryPath(picture, key, width, height);
    desktop::ReplaceResult written = desktop::ReplaceFileDurably(entry, png.bytes);
    if (!written.replaced)
        return written.problem;
    // Only after the new entry is in place, so a failed write leaves the older entries alone.
    Prune(picture, entry);
    return {};
}

void RasterDiskCache::Prune(std::string_view picture, const fs::path& written) const {
    const std::string prefix = Flat(picture) + ".";
    const std::string keyPart =
        written.filename().string().substr(0, written.filename().string().size() - Suffix().size());
    // Cutting the suffix leaves "a.svg.64x48.000000000000001f"; from its last dot on, that is the
    // key with its leading dot.
    const std::string key = keyPart.substr(keyPart.rfind('.'));
    struct Kept {
        fs::path path;
        fs::file_time_type written;
    };
    std::vector<Kept> kept;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder_, ec)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(".png"))
            continue;
        // The rest of the name is "WxH.KEY.vN.png"; another picture whose name merely starts alike has
        // more dots in it.
        const std::string rest = name.substr(prefix.size());
        if (std::count(rest.begin(), rest.end(), '.') != 3)
            continue;
        std::error_code removeError;
        // Another key or format version makes an entry stale at whatever size, so it goes at once
        // and does not count towards SizesKept.
        if (!name.ends_with(key + Suffix())) {
            fs::remove(e.path(), removeError);
            continue;
        }
        // A time that cannot be read comes back as the earliest possible one, which sorts that
        // entry as the oldest.
        kept.push_back({e.path(), e.last_write_time(removeError)});
    }
    if (kept.size() <= static_cast<size_t>(SizesKept))
        return;
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.written > b.written; });
    // Newest first, so with five sizes only index 4 is up for removal. The entry just written is
    // spared even if equal timestamps sort it that far back.
    for (size_t i = SizesKept; i < kept.size(); ++i)
        if (kept[i].path != written) {
            std::error_code removeError;
            fs::remove(kept[i].path, removeError);
        }
}

} // namespace sdl
