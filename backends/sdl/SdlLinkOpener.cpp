/*
 * Hands a link to the opener function only after three checks in turn: its length, its UTF-8, then
 * its scheme and characters. The first check that fails ends the call, with a log line if there is
 * a log, so the length limit also bounds what the later checks scan.
 */
#include "backends/sdl/SdlLinkOpener.h"

#include <SDL2/SDL_error.h>

#include <algorithm>
#include <cctype>

namespace sdl {

namespace {
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // tolower is undefined for negative values other than EOF, which a plain char above
               // 0x7f can be.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or code points past U+10FFFF.
bool IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        // Only the second byte's range depends on the lead. After 0xe0 it starts at 0xa0, since e0
        // 80 80 would be an overlong form; after 0xed it ends at 0x9f, as ed a0 80 would be the
        // surrogate U+D800; after 0xf4 it ends at 0x8f, as f4 90 80 80 would be U+110000.
        unsigned char low = 0x80, high = 0xbf; // the range of the second byte
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        } else {
            return false;
        }
        // Keeps the loop below inside the text: e2 82 at the end leaves 2 bytes where the lead
        // asks for 3.
        if (text.size() - i < length)
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xbf))
                return false;
        }
        i += length;
    }
    return true;
}
} // namespace

SdlLinkOpener::SdlLinkOpener(LogLine log, OpenUrl open) : log_(std::move(log)), open_(open) {}

bool SdlLinkOpener::IsWebLink(std::string_view url) {
    size_t scheme = 0;
    if (StartsWithNoCase(url, "https://"))
        scheme = 8;
    else if (StartsWithNoCase(url, "http://"))
        scheme = 7;
    else
        return false;
    return url.size() > scheme && std::none_of(url.begin(), url.end(), [](char c) {
               const auto u = static_cast<unsigned char>(c);
               return u <= 0x20 || u == 0x7f;
           });
}

void SdlLinkOpener::Open(const std::string& url) {
    if (url.size() > MaxLinkBytes) {
        if (log_)
            log_("Links: refused a link longer than 8 KB; it is not opened");
        return;
    }
    if (!IsUtf8(url)) {
        if (log_)
            log_("Links: refused a link that is not valid UTF-8; it is not opened");
        return;
    }
    if (!IsWebLink(url)) {
        if (log_)
            log_("Links: refused a link that is not an http or https address; it is not opened");
        return;
    }
    if (open_(url.c_str()) != 0 && log_)
        log_(std::string("Links: the desktop could not open the link (") + SDL_GetError() + ")");
}

} // namespace sdl
