#include "backends/sdl/RasterPng.h"

#include <SDL2/SDL_endian.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "backends/sdl/PicturePixels.h"

namespace sdl {

namespace {

// zlib's fastest level, no filter. On the game's 46 pictures at their menu and play sizes (6.7 MiB of
// pixels), level 1 makes 370 KiB that decode in 11 ms; the default level 6 makes 307 KiB in twice the
// encoding time that decode in 13 ms. Level 0 (stored) decodes in 3-6 ms but makes 5.8 MiB, and a start
// reading those whole files peaked 1-3 MiB higher with no first frame any faster.
constexpr int kLevel = 1;

uint32_t BigEndian(std::string_view bytes, size_t at) {
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// Every chunk whole with its checksum right, and the closing chunk last: the decoder stops reading at
// the closing chunk, so a cut or changed tail would pass it.
bool WholePng(std::string_view bytes) {
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.starts_with(kSignature))
        return false;
    size_t at = kSignature.size();
    while (bytes.size() - at >= 12) {
        const uint32_t length = BigEndian(bytes, at);
        if (length > bytes.size() - at - 12)
            return false;
        const auto* chunk = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        if (crc32(0, chunk, length + 4) != BigEndian(bytes, at + 8 + length))
            return false;
        const bool last = bytes.substr(at + 4, 4) == "IEND";
        at += size_t{length} + 12;
        if (last)
            return at == bytes.size();
    }
    return false;
}

// The header chunk comes first: its size is known before anything is decoded or made.
bool HeaderSays(std::string_view bytes, int width, int height) {
    return bytes.size() >= 33 && bytes.substr(12, 4) == "IHDR" &&
           BigEndian(bytes, 16) == static_cast<uint32_t>(width) &&
           BigEndian(bytes, 20) == static_cast<uint32_t>(height);
}

// libpng reports an error by jumping back to the setjmp of the call under way, past every frame in
// between: the functions that call setjmp, and the callbacks, hold no object with a destructor.
struct PngError {
    char message[160] = "";
};

[[noreturn]] void Fail(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof error->message, "%s", message);
    png_longjmp(png, 1);
}

void Ignore(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    bool appended = true;
    try {
        out->append(reinterpret_cast<const char*>(data), size);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    if (!appended)
        png_error(png, "out of memory");
}

void Flush(png_structp) {}

struct Input {
    const png_byte* at;
    size_t left;
};

void Take(png_structp png, png_bytep data, size_t size) {
    auto* in = static_cast<Input*>(png_get_io_ptr(png));
    if (size > in->left)
        png_error(png, "cut short");
    std::memcpy(data, in->at, size);
    in->at += size;
    in->left -= size;
}

// ARGB8888 is B, G, R, A in memory on a little-endian machine and A, R, G, B on a big-endian one; a
// PNG's pixel is R, G, B, A. The same transforms turn one into the other on writing and on reading.
void ArgbTransforms(png_structp png, bool opaque) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    png_set_bgr(png);
    if (opaque)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
#else
    if (opaque)
        png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
    else
        png_set_swap_alpha(png);
#endif
}

bool WriteRows(png_structp png, png_infop info, const SDL_Surface& argb, bool opaque) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(argb.w), static_cast<png_uint_32>(argb.h), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, kLevel);
    png_write_info(png, info);
    ArgbTransforms(png, opaque);
    for (int y = 0; y < argb.h; ++y)
        png_write_row(png, static_cast<const png_byte*>(argb.pixels) + static_cast<size_t>(y) * argb.pitch);
    png_write_end(png, nullptr);
    return true;
}

bool ReadRows(png_structp png, png_infop info, int wide, int high, Uint8* pixels, int pitch) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Every chunk's checksum was checked before decoding, and the image data's cover its own.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (width != static_cast<png_uint_32>(wide) || height != static_cast<png_uint_32>(high) || depth != 8 ||
        interlace != PNG_INTERLACE_NONE ||
        (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_RGB_ALPHA))
        return false;
    ArgbTransforms(png, colour == PNG_COLOR_TYPE_RGB);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(wide) * 4)
        return false;
    for (int y = 0; y < high; ++y)
        png_read_row(png, pixels + static_cast<size_t>(y) * pitch, nullptr);
    png_read_end(png, nullptr);
    return true;
}

} // namespace

EncodedPng EncodePng(const SDL_Surface& argb) {
    if (argb.format->format != SDL_PIXELFORMAT_ARGB8888)
        return {{}, "not ARGB8888 pixels"};
    PngError error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, Fail, Ignore);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {{}, "out of memory"};
    }
    EncodedPng out;
    png_set_write_fn(png, &out.bytes, Append, Flush);
    const bool written = WriteRows(png, info, argb, Opaque(argb));
    png_destroy_write_struct(&png, &info);
    if (!written)
        return {{}, std::string("cannot encode (") + error.message + ")"};
    return out;
}

namespace {

// What is known of an entry before it is decoded: its size, and every chunk whole with its checksum.
bool Decodable(std::string_view bytes, int width, int height) {
    return width >= 1 && height >= 1 && HeaderSays(bytes, width, height) && WholePng(bytes);
}

bool DecodeDecodable(std::string_view bytes, int width, int height, void* pixels, int pitch) {
    PngError error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, Fail, Ignore);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    Input input{reinterpret_cast<const png_byte*>(bytes.data()), bytes.size()};
    bool read = false;
    if (info) {
        png_set_read_fn(png, &input, Take);
        read = ReadRows(png, info, width, height, static_cast<Uint8*>(pixels), pitch);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return read;
}

} // namespace

bool DecodePngInto(std::string_view bytes, int width, int height, void* pixels, int pitch) {
    return Decodable(bytes, width, height) && DecodeDecodable(bytes, width, height, pixels, pitch);
}

SDL_Surface* DecodePng(std::string_view bytes, int width, int height) {
    if (!Decodable(bytes, width, height))
        return nullptr;
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (argb && !DecodeDecodable(bytes, width, height, argb->pixels, argb->pitch)) {
        SDL_FreeSurface(argb);
        argb = nullptr;
    }
    return argb;
}

} // namespace sdl
