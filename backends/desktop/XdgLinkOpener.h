#pragma once
// Links opened by the desktop's URL handler: xdg-open, started with posix_spawn and the link as its one
// argument, never through a shell. Web links (http, https) are handed over, and links of the tournament
// platform's return scheme; anything else is refused with one log line, as is a link that is not UTF-8
// or is longer than MaxLinkBytes. No line ever quotes a link: links may carry keys.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LinkOpener.h"

namespace desktop {

class XdgLinkOpener : public platform::LinkOpener {
public:
    using Log = std::function<void(const std::string&)>;

    // returnScheme: the platform's return scheme (SchemeOf the m_Schema setting); empty for web links
    // only. program: the handler, looked up on PATH when it has no slash.
    XdgLinkOpener(Log log, std::string returnScheme, std::string program = "xdg-open");
    ~XdgLinkOpener() override;
    XdgLinkOpener(const XdgLinkOpener&) = delete;
    XdgLinkOpener& operator=(const XdgLinkOpener&) = delete;

    void Open(const std::string& url) override;

    // Collects handlers that have ended, without waiting; one line for each that failed.
    void Reap();
    // Waits until every handler started has ended.
    void WaitAll();

    // The scheme a link prefix starts with ("mesplatform" of "mesplatform://return?"), lower-cased; empty
    // when the prefix does not start with a scheme and a ':'.
    static std::string SchemeOf(std::string_view prefix);
    // One of the schemes this opener hands over, something after it, and no blank or control character.
    bool IsOpenable(std::string_view url) const;

    // Far beyond any link the game makes, and within what servers take; past 128 KB the desktop's
    // start of xdg-open fails.
    static constexpr std::size_t MaxLinkBytes = 8 * 1024;

private:
    void Collect(bool wait);

    Log log_;
    std::string returnScheme_, program_;
    std::vector<pid_t> running_;
};

} // namespace desktop
