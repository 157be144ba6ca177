/*
 * Maps each text to an Entry holding a few textures that differ in size or alignment. Get and
 * FitSize reach an entry through EntryFor, which stamps it with the frame counter; Get then
 * returns a match, lends the nearest size while settling_ holds the new one back, or renders.
 * EndFrame belongs after the frame's drawing: it advances the counter that eviction compares
 * stamps with, and frees texts left unused. All renders share one font face, whose size and
 * alignment are changed as needed.
 */
#include "backends/sdl/TextCache.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace sdl {

namespace {
constexpr size_t kSizesPerText = 3;
constexpr size_t kMaxTexts = 512;
constexpr uint64_t kUnusedFor = 120; // frames
// With a sweep every 30 frames, an unused text goes 121 to 150 frames after its last use.
constexpr uint64_t kSweepEvery = 30; // frames

int WrappedAlign(engine::TextAlign align) {
    switch (align) {
    case engine::TextAlign::Left:
        return TTF_WRAPPED_ALIGN_LEFT;
    case engine::TextAlign::Right:
        return TTF_WRAPPED_ALIGN_RIGHT;
    case engine::TextAlign::Center:
        break;
    }
    return TTF_WRAPPED_ALIGN_CENTER;
}
} // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::filesystem::path fontFile, LogLine log)
    : renderer_(renderer), fontFile_(std::move(fontFile)), log_(std::move(log)) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED))
        scaleMode_ = SDL_ScaleModeLinear;
    scratch_.reserve(256);
}

// Has to run before the renderer is destroyed and before TTF_Quit, since the textures and the font
// depend on them.
TextCache::~TextCache() {
    for (auto& [text, entry] : entries_)
        for (auto& v : entry.variants)
            SDL_DestroyTexture(v.sprite.texture);
    if (font_)
        TTF_CloseFont(font_);
}

size_t TextCache::TextureCount() const {
    size_t count = 0;
    for (const auto& [text, entry] : entries_)
        count += entry.variants.size();
    return count;
}

TTF_Font* TextCache::Font(int pixelSize) {
    if (fontFailed_)
        return nullptr;
    // Opened at the first size asked for. A failure is remembered for good, so it is logged once
    // and the file is not tried again every frame.
    if (!font_) {
        font_ = TTF_OpenFont(fontFile_.c_str(), pixelSize);
        if (!font_) {
            fontFailed_ = true;
            if (log_)
                log_("font " + fontFile_.string() + ": cannot be opened (" + TTF_GetError() + ")");
            return nullptr;
        }
        fontSize_ = pixelSize;
    }
    // Texts are rendered and measured only when they first show at a size, so the glyphs a size change
    // drops cost little against a face per size kept for the whole run.
    if (pixelSize != fontSize_ && TTF_SetFontSize(font_, pixelSize) == 0)
        fontSize_ = pixelSize;
    // After a failed size change fontSize_ still names the old size, and the caller gets null
    // rather than glyphs of the wrong size.
    return fontSize_ == pixelSize ? font_ : nullptr;
}

TextCache::Variant* TextCache::Render(std::string_view text, Entry& entry, int pixelSize,
                                      engine::TextAlign align) {
    TTF_Font* font = Font(pixelSize);
    if (!font)
        return nullptr;
    scratch_.assign(text);
    // The alignment is state of the shared face, so it is set before each render. The wrap width
    // of 0 below breaks lines only at '\n'.
    TTF_SetFontWrappedAlign(font, WrappedAlign(align));
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(font, scratch_.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!surface)
        return nullptr;
    TextSprite sprite{SDL_CreateTextureFromSurface(renderer_, surface), surface->w, surface->h, pixelSize};
    SDL_FreeSurface(surface);
    if (!sprite.texture)
        return nullptr;
    SDL_SetTextureBlendMode(sprite.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(sprite.texture, scaleMode_);
    // The limit counts all alignments together. When even the oldest variant was drawn in this
    // frame, none is freed and the list grows past the limit.
    if (entry.variants.size() >= kSizesPerText) {
        auto oldest =
            std::min_element(entry.variants.begin(), entry.variants.end(),
                             [](const Variant& a, const Variant& b) { return a.lastUsed < b.lastUsed; });
        // A size drawn in this frame stays until the frame is drawn: the scene draws from the textures
        // it noted.
        if (oldest->lastUsed != frame_) {
            SDL_DestroyTexture(oldest->sprite.texture);
            ++freed_;
            entry.variants.erase(oldest);
        }
    }
    entry.variants.push_back({sprite, align, frame_});
    // Points into the vector, so a later render of the same text may move what it points to.
    return &entry.variants.back();
}

TextCache::Entry& TextCache::EntryFor(std::string_view text) {
    auto it = entries_.find(text);
    if (it == entries_.end()) {
        it = entries_.emplace(std::string(text), Entry{}).first;
        it->second.variants.reserve(kSizesPerText + 1);
    }
    it->second.lastUsed = frame_;
    return it->second;
}

// The widest line and the height of the block as SDL_ttf lays out wrapped text: a font height for the
// first line and a line skip for each further one.
bool TextCache::Measure(std::string_view text, Entry& entry, int pixelSize) {
    TTF_Font* font = Font(pixelSize);
    if (!font)
        return false;
    int widest = 0, lines = 0;
    // The <= counts an empty last line: "a\n" makes two lines, the second starting at the end of
    // the text.
    for (size_t start = 0; start <= text.size(); ++lines) {
        size_t end = std::min(text.find('\n', start), text.size());
        scratch_.assign(text.substr(start, end - start));
        int w = 0, h = 0;
        if (!scratch_.empty() && TTF_SizeUTF8(font, scratch_.c_str(), &w, &h) != 0)
            return false;
        widest = std::max(widest, w);
        start = end + 1;
    }
    const int height = TTF_FontHeight(font) + (lines - 1) * TTF_FontLineSkip(font);
    entry.widthPerPixel = static_cast<float>(widest) / static_cast<float>(pixelSize);
    entry.heightPerPixel = static_cast<float>(height) / static_cast<float>(pixelSize);
    return true;
}

int TextCache::FitSize(std::string_view text, int pixelSize, int maxWidth, int maxHeight) {
    if (text.empty() || pixelSize < 1 || fontFailed_)
        return pixelSize;
    pixelSize = std::min(pixelSize, MaxPixelSize);
    Entry& entry = EntryFor(text);
    if (entry.widthPerPixel <= 0 && !Measure(text, entry, pixelSize))
        return pixelSize;
    // Extents are taken to grow in step with the size. A text measured at size 40 as 200 wide and
    // 48 high has 5 and 1.2 per pixel; for a 120 x 36 box the width lowers fit to 120 / 5 = 24,
    // and the height, which allows 30, leaves it there.
    float fit = static_cast<float>(pixelSize);
    if (maxWidth > 0 && entry.widthPerPixel > 0)
        fit = std::min(fit, static_cast<float>(maxWidth) / entry.widthPerPixel);
    if (maxHeight > 0 && entry.heightPerPixel > 0)
        fit = std::min(fit, static_cast<float>(maxHeight) / entry.heightPerPixel);
    return std::max(1, static_cast<int>(std::floor(fit)));
}

const TextSprite* TextCache::Get(std::string_view text, int pixelSize, engine::TextAlign align) {
    // After a font failure, texts that already have an entry are still looked up, but no new
    // entries are added.
    if (text.empty() || pixelSize < 1 || (fontFailed_ && !entries_.contains(text)))
        return nullptr;
    pixelSize = std::min(pixelSize, MaxPixelSize);
    Entry& entry = EntryFor(text);
    if (entry.failed)
        return nullptr;
    Variant* nearest = nullptr;
    for (auto& v : entry.variants) {
        if (v.align != align)
            continue;
        if (v.sprite.pixelSize == pixelSize) {
            v.lastUsed = frame_;
            return &v.sprite;
        }
        if (!nearest ||
            std::abs(v.sprite.pixelSize - pixelSize) < std::abs(nearest->sprite.pixelSize - pixelSize))
            nearest = &v;
    }
    Variant* chosen = nearest;
    // Without a texture in this alignment there is nothing to lend, so the text is rendered at
    // once. The entry's address can serve as a key because std::map does not move its elements.
    if (!nearest || settling_.Settled(&entry, static_cast<int>(align), pixelSize, 0)) {
        chosen = Render(text, entry, pixelSize, align);
        if (!chosen) {
            // Given up only when the text has no texture at all; the mark goes when the entry is
            // freed.
            entry.failed = entry.variants.empty();
            return nullptr;
        }
    } else {
        ++standIns_;
    }
    chosen->lastUsed = frame_;
    return &chosen->sprite;
}

void TextCache::EndFrame() {
    settling_.NextFrame();
    ++frame_;
    if (frame_ % kSweepEvery != 0 && entries_.size() <= kMaxTexts)
        return;
    // Keeps the unsigned subtraction from wrapping: through frame 120 the cutoff is 0 and nothing
    // is old enough to free.
    uint64_t cutoff = frame_ > kUnusedFor ? frame_ - kUnusedFor : 0;
    if (entries_.size() > kMaxTexts) {
        // Too many texts alive at once: keep the most recently drawn.
        std::vector<uint64_t> ages;
        ages.reserve(entries_.size());
        for (const auto& [text, entry] : entries_)
            ages.push_back(entry.lastUsed);
        // Puts the oldest of the 512 latest stamps at index size - 512, so at index 3 for 515
        // texts. Texts sharing that stamp all stay, so more than 512 remain when more were used in
        // the last frame.
        std::nth_element(ages.begin(), ages.end() - kMaxTexts, ages.end());
        cutoff = std::max(cutoff, ages[ages.size() - kMaxTexts]);
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.lastUsed >= cutoff) {
            ++it;
            continue;
        }
        for (auto& v : it->second.variants)
            SDL_DestroyTexture(v.sprite.texture);
        freed_ += it->second.variants.size();
        it = entries_.erase(it);
    }
}

} // namespace sdl
