#include "backends/sdl/RasterDiskCache.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_rwops.h>
#include <SDL2/SDL_stdinc.h>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <vector>

#include "backends/desktop/DurableReplace.h"
#include "backends/desktop/HomeFolder.h"
#include "backends/sdl/PictureCache.h"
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
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

std::string Suffix() {
    return ".v" + std::to_string(RasterDiskCache::FormatVersion) + ".png";
}

// SDL_image writes a PNG through an SDL_RWops: this one appends to a string.
struct StringWriter {
    static size_t Write(SDL_RWops* rw, const void* bytes, size_t size, size_t count) {
        auto* out = static_cast<std::string*>(rw->hidden.unknown.data1);
        out->append(static_cast<const char*>(bytes), size * count);
        return count;
    }
    static int Close(SDL_RWops* rw) {
        SDL_FreeRW(rw);
        return 0;
    }
    static Sint64 Size(SDL_RWops* rw) {
        return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
    }
    static Sint64 Seek(SDL_RWops* rw, Sint64, int whence) { return whence == RW_SEEK_CUR ? Size(rw) : -1; }
};

uint32_t BigEndian(const std::string& bytes, size_t at) {
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// Every chunk whole with its checksum right, and the closing chunk last: the decoder checks the
// pixels' chunks but stops reading before the end, so a cut or changed tail would pass it.
bool WholePng(const std::string& bytes) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.compare(0, 8, kSignature, 8) != 0)
        return false;
    size_t at = 8;
    while (bytes.size() - at >= 12) {
        const uint32_t length = BigEndian(bytes, at);
        if (length > bytes.size() - at - 12)
            return false;
        const uint32_t crc = SDL_crc32(0, bytes.data() + at + 4, size_t{length} + 4);
        if (crc != BigEndian(bytes, at + 8 + length))
            return false;
        const bool last = bytes.compare(at + 4, 4, "IEND") == 0;
        at += size_t{length} + 12;
        if (last)
            return at == bytes.size();
    }
    return false;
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
    const uint64_t length = svg.size();
    key.Add(&length, sizeof length);
    return key.Value();
}

fs::path RasterDiskCache::EntryPath(std::string_view picture, uint64_t key, int width, int height) const {
    char middle[64];
    std::snprintf(middle, sizeof middle, ".%dx%d.%016llx", width, height,
                  static_cast<unsigned long long>(key));
    return folder_ / (Flat(picture) + middle + Suffix());
}

SDL_Surface* RasterDiskCache::Read(std::string_view picture, uint64_t key, int width, int height) const {
    if (!Enabled())
        return nullptr;
    platform::OutsideFile file =
        platform::ReadOutsideFile(EntryPath(picture, key, width, height), kMaxEntryBytes);
    if (file.outcome != platform::OutsideFile::Outcome::Read || !WholePng(file.bytes))
        return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size()));
    if (!rw)
        return nullptr;
    SDL_Surface* decoded = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!decoded)
        return nullptr;
    SDL_Surface* pixels = nullptr;
    if (decoded->w == width && decoded->h == height)
        pixels = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    return pixels;
}

std::string RasterDiskCache::Write(std::string_view picture, uint64_t key, SDL_Surface& pixels) const {
    if (!Enabled())
        return {};
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec)
        return "cannot make " + folder_.string() + " (" + ec.message() + ")";
    std::string png;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw)
        return SDL_GetError();
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &png;
    rw->write = StringWriter::Write;
    rw->close = StringWriter::Close;
    rw->size = StringWriter::Size;
    rw->seek = StringWriter::Seek;
    if (IMG_SavePNG_RW(&pixels, rw, 1) != 0)
        return std::string("cannot encode (") + IMG_GetError() + ")";
    const fs::path entry = EntryPath(picture, key, pixels.w, pixels.h);
    desktop::ReplaceResult written = desktop::ReplaceFileDurably(entry, png);
    if (!written.replaced)
        return written.problem;
    Prune(picture, entry);
    return {};
}

void RasterDiskCache::Prune(std::string_view picture, const fs::path& written) const {
    const std::string prefix = Flat(picture) + ".";
    const std::string keyPart =
        written.filename().string().substr(0, written.filename().string().size() - Suffix().size());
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
        if (!name.ends_with(key + Suffix())) {
            fs::remove(e.path(), removeError);
            continue;
        }
        kept.push_back({e.path(), e.last_write_time(removeError)});
    }
    if (kept.size() <= static_cast<size_t>(SizesKept))
        return;
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.written > b.written; });
    for (size_t i = SizesKept; i < kept.size(); ++i)
        if (kept[i].path != written) {
            std::error_code removeError;
            fs::remove(kept[i].path, removeError);
        }
}

} // namespace sdl
