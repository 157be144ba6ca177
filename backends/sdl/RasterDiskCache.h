#pragma once
#include <SDL2/SDL_surface.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "backends/sdl/RasterPng.h"

namespace sdl {

// Rasterised pictures kept on disk between runs, so that a later start decodes a PNG instead of
// rasterising the SVG again. An entry is named by the picture's file name, its pixel size, a key of
// the SVG's bytes and the entry format's version; it is read with the bounded reader and trusted only
// when it is a whole PNG (every chunk's checksum right, nothing after its end) that decodes to exactly
// the size asked for. Anything else is a miss, and the fresh raster then replaces it.
//
// Bounded: writing an entry removes the picture's entries made from other bytes of its SVG (an older
// version of the file) or for another format version, and keeps at most SizesKept sizes of it, the most
// recently written. Safe to use from several threads at once: each call touches only its own files.
class RasterDiskCache {
public:
    // No folder: nothing is read or written.
    explicit RasterDiskCache(std::filesystem::path folder = {}) : folder_(std::move(folder)) {}

    // $XDG_CACHE_HOME/tessarin/pictures, or ~/.cache/tessarin/pictures.
    static std::filesystem::path DefaultFolder();
    // The key of an SVG's bytes.
    static uint64_t KeyOf(std::string_view svg);

    bool Enabled() const { return !folder_.empty(); }
    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path EntryPath(std::string_view picture, uint64_t key, int width, int height) const;

    // Whether there is an entry, damaged or not (Read tells).
    bool Has(std::string_view picture, uint64_t key, int width, int height) const;
    // The entry's pixels in ARGB8888 (the caller frees them); null when there is none or it is damaged.
    SDL_Surface* Read(std::string_view picture, uint64_t key, int width, int height) const;
    // The same into pixels the caller has (DecodePngInto); false when there is no entry or it is
    // damaged.
    bool ReadInto(std::string_view picture, uint64_t key, int width, int height, void* pixels,
                  int pitch) const;
    // Writes the pixels as the entry durably; empty on success, else why not, in a few words.
    std::string Write(std::string_view picture, uint64_t key, SDL_Surface& pixels) const;
    // The same for pixels of width x height already encoded (EncodePng), so that they need not be kept
    // while the file is written and synced.
    std::string WriteEncoded(std::string_view picture, uint64_t key, int width, int height,
                             const EncodedPng& png) const;

    // Raised whenever the entries are written differently, so that older ones are replaced.
    static constexpr int FormatVersion = 2;
    static constexpr int SizesKept = 4;

private:
    void Prune(std::string_view picture, const std::filesystem::path& written) const;

    std::filesystem::path folder_;
};

} // namespace sdl
