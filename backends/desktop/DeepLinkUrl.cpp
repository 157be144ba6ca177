#include "backends/desktop/DeepLinkUrl.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "backends/desktop/Utf8.h"

namespace desktop {

namespace {

constexpr std::string_view kValueParameter = "deep_link_value";

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Every '%' followed by two hex digits; the text decoded, or none for a malformed escape.
std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (text.size() - i < 3)
            return std::nullopt;
        const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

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
    while (!query.empty()) {
        const size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        query.remove_prefix(std::min(end + 1, query.size()));
        const size_t equals = std::min(pair.find('='), pair.size());
        if (PercentDecode(pair.substr(0, equals)) == kValueParameter)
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
    if (!PercentDecode(url))
        return Refused("has a malformed percent escape");
    std::string_view rest = url.substr(colon + 1);
    rest = rest.substr(0, rest.find('#'));
    const size_t question = rest.find('?');
    std::optional<std::string_view> parameter;
    if (question != std::string_view::npos)
        parameter = FindValueParameter(rest.substr(question + 1));
    std::string_view encoded;
    if (parameter) {
        encoded = *parameter;
    } else {
        encoded = rest.substr(0, question);
        const size_t first = encoded.find_first_not_of('/');
        encoded = first == std::string_view::npos ? std::string_view{} : encoded.substr(first);
        encoded = encoded.substr(0, encoded.find_last_not_of('/') + 1);
    }
    return ReadDeepLinkValue(*PercentDecode(encoded));
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        }
    }
    return out;
}

std::string DeepLinkUrlFor(std::string_view value) {
    return std::string(DeepLinkUrl::Scheme) + "://open?" + std::string(kValueParameter) + "=" +
           PercentEncode(value);
}

} // namespace desktop
