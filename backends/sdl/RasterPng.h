#pragma once
#include <SDL2/SDL_surface.h>

#include <string>
#include <string_view>

namespace sdl {

// The raster cache's entries as PNG files, written and read with libpng a row at a time straight from
// and into the pictures' ARGB8888 surfaces (the format their textures are made in), so neither side
// makes a whole copy of the pixels in another layout. Any PNG viewer opens an entry.

struct EncodedPng {
    std::string bytes; // the whole file; empty on failure
    std::string problem;
};

// ARGB8888 pixels as a PNG of 8-bit RGBA, or RGB when every pixel is opaque; the colours are kept as
// they stand, also under a pixel that is transparent or nearly so.
EncodedPng EncodePng(const SDL_Surface& argb);

// The PNG's pixels as a new ARGB8888 surface (the caller frees it), or null unless the bytes are a whole
// PNG of exactly width x height pixels of 8-bit RGB or RGBA: every chunk's checksum right and nothing
// after its closing chunk.
SDL_Surface* DecodePng(std::string_view bytes, int width, int height);
// The same straight into pixels the caller has (ARGB8888, pitch bytes a row, room for the whole
// picture), such as a locked texture's; false when the bytes are no such PNG, and then the pixels hold
// whatever was decoded before the fault was found.
bool DecodePngInto(std::string_view bytes, int width, int height, void* pixels, int pitch);

} // namespace sdl
