/*
 * Turns a launch URL or a bare value into a LaunchLink holding either the decoded value or the
 * reason for refusal. ReadDeepLinkUrl checks the whole URL, picks the still encoded value out of
 * the query or the path, decodes it and passes it to ReadDeepLinkValue, so both kinds of link end
 * in the same checks.
 */
#include "backends/desktop/DeepLinkUrl.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "backends/desktop/Utf8.h"
#include "platform/PercentEncoding.h"

namespace desktop {

namespace {

constexpr std::string_view kValueParameter = "deep_link_value";

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

LaunchLink Refused(std::string problem) {
    return LaunchLink{{}, std::move(problem)};
}

// The value of the deep_link_value parameter (the first one), still encoded, or none.
std::optional<std::string_view> FindValueParameter(std::string_view query) {
    // In "a=1&deep_link_value=x%20y" the first pair does not match and the second gives "x%20y".
    // Names are decoded before comparing; a matching name without '=' gives an empty value.
    while (!query.empty()) {
        const size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        query.remove_prefix(std::min(end + 1, query.size()));
        const size_t equals = std::min(pair.find('='), pair.size());
        if (platform::PercentDecode(pair.substr(0, equals)) == kValueParameter)
            return pair.substr(std::min(equals + 1, pair.size()));
    }
    return std::nullopt;
}

} // namespace

LaunchLink ReadDeepLinkValue(std::string_view value) {
    if (value.size() > DeepLinkUrl::MaxBytes)
        return Refused("is longer than " + std::to_string(DeepLinkUrl::MaxBytes) + " bytes");
    if (!IsUtf8(value))
        return Refused("is not valid UTF-8");
    if (value.empty())
        return Refused("has no deep-link value");
    // The value reaches the log as one line of its own.
    if (std::any_of(value.begin(), value.end(), [](char c) {
            // As a signed char, a byte of a multi-byte UTF-8 character would be negative and pass
            // for a control character.
            const auto u = static_cast<unsigned char>(c);
            return u < 0x20 || u == 0x7f;
        }))
        return Refused("has a control character in its deep-link value");
    return LaunchLink{std::string(value), {}};
}

LaunchLink ReadDeepLinkUrl(std::string_view url) {
    if (url.size() > DeepLinkUrl::MaxBytes)
        return Refused("is longer than " + std::to_string(DeepLinkUrl::MaxBytes) + " bytes");
    if (!IsUtf8(url))
        return Refused("is not valid UTF-8");
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || !EqualsNoCase(url.substr(0, colon), DeepLinkUrl::Scheme))
        return Refused("is not a tessarin:// link");
    // Checking the whole URL here lets the last line dereference its result: the cuts below fall
    // at delimiters, never inside an escape.
    if (!platform::PercentDecode(url))
        return Refused("has a malformed percent escape");
    std::string_view rest = url.substr(colon + 1);
    // The fragment goes first, so a '?' inside it does not start a query.
    rest = rest.substr(0, rest.find('#'));
    const size_t question = rest.find('?');
    std::optional<std::string_view> parameter;
    if (question != std::string_view::npos)
        parameter = FindValueParameter(rest.substr(question + 1));
    std::string_view encoded;
    // A parameter that is present but empty still wins over the path, and the link is refused for
    // having no value.
    if (parameter) {
        encoded = *parameter;
    } else {
        encoded = rest.substr(0, question);
        const size_t first = encoded.find_first_not_of('/');
        encoded = first == std::string_view::npos ? std::string_view{} : encoded.substr(first);
        encoded = encoded.substr(0, encoded.find_last_not_of('/') + 1);
    }
    // Decoding can bring out what the URL hid, such as a control character written as %0A, so the
    // value is checked again.
    return ReadDeepLinkValue(*platform::PercentDecode(encoded));
}

std::string DeepLinkUrlFor(std::string_view value) {
    return std::string(DeepLinkUrl::Scheme) + "://open?" + std::string(kValueParameter) + "=" +
           platform::PercentEncode(value);
}

} // namespace desktop
