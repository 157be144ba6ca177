#include "backends/sdl/SdlLinkOpener.h"

#include <SDL2/SDL_error.h>

#include <algorithm>
#include <cctype>

namespace sdl {

namespace {
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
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
    if (!IsWebLink(url)) {
        if (log_)
            log_("Links: refused a link that is not an http or https address; it is not opened");
        return;
    }
    if (open_(url.c_str()) != 0 && log_)
        log_(std::string("Links: the desktop could not open the link (") + SDL_GetError() + ")");
}

} // namespace sdl
