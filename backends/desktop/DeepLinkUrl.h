#pragma once
// The links that open the game on a desktop: a tessarin:// URL, as the desktop's URL handler passes it
// on the command line, or a bare deep-link value given with --deep-link. Both are outside text; a link
// is taken whole or not at all, and a refusal says why in words that never quote it.
#include <cstddef>
#include <string>
#include <string_view>

namespace desktop {

struct LaunchLink {
    std::string value;   // the deep-link value, decoded; empty when refused
    std::string problem; // why the link was refused ("is not valid UTF-8"); empty when taken
    bool Ok() const { return problem.empty(); }
};

struct DeepLinkUrl {
    static constexpr std::string_view Scheme = "tessarin";
    // A link of the platform is a few dozen bytes; this leaves room for any attribution extras.
    static constexpr std::size_t MaxBytes = 2048;
};

// tessarin:[//]REST: the value is the percent-decoded deep_link_value query parameter, or else the
// percent-decoded path (host and path together, slashes at either end trimmed). The scheme matches in
// any case; a fragment is ignored. Refused: too long, not UTF-8, another scheme, a malformed percent
// escape anywhere, no value, a value that is not UTF-8 or holds a control character.
LaunchLink ReadDeepLinkUrl(std::string_view url);

// A value given as it stands (--deep-link), checked as a decoded URL value is.
LaunchLink ReadDeepLinkValue(std::string_view value);

// tessarin://open?deep_link_value=VALUE with every byte but the unreserved ones percent-encoded: the
// link that reads back as value.
std::string DeepLinkUrlFor(std::string_view value);

} // namespace desktop
