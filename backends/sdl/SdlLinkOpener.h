#pragma once
// Links opened by the desktop's own handler: SDL_OpenURL, which starts xdg-open with the link as its one
// argument, never through a shell. Only web links (http and https) are handed over; anything else is
// refused with one log line, as is a link that is not UTF-8 or is longer than MaxLinkBytes. No line ever
// quotes a link: links may carry keys.
#include <SDL2/SDL_misc.h>

#include <string>
#include <string_view>

#include "backends/sdl/LogLine.h"
#include "platform/LinkOpener.h"

namespace sdl {

class SdlLinkOpener : public platform::LinkOpener {
public:
    // What opens a link: 0 on success, else SDL's error is set. Tests hand in their own.
    using OpenUrl = int (*)(const char* url);

    explicit SdlLinkOpener(LogLine log, OpenUrl open = SDL_OpenURL);

    void Open(const std::string& url) override;

    // http:// or https:// (in any case) and something after it, with no blank or control character.
    static bool IsWebLink(std::string_view url);

    // Far beyond any link the game makes, and within what servers take; past 128 KB the desktop's
    // start of xdg-open fails while SDL still reports success.
    static constexpr size_t MaxLinkBytes = 8 * 1024;

private:
    LogLine log_;
    OpenUrl open_;
};

} // namespace sdl
