/*
 * Holds two stateless helpers: one tests a URL's scheme, the other builds the error text for a
 * status number.
 */
#include "platform/HttpsOnly.h"

#include <cctype>

namespace platform {

bool IsHttpsUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size())
        return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return false;
    return true;
}

std::string HttpStatusError(int status) {
    const char* reason = "";
    switch (status) {
    case 301:
        reason = "Moved Permanently";
        break;
    case 302:
        reason = "Found";
        break;
    case 303:
        reason = "See Other";
        break;
    case 307:
        reason = "Temporary Redirect";
        break;
    case 308:
        reason = "Permanent Redirect";
        break;
    case 400:
        reason = "Bad Request";
        break;
    case 401:
        reason = "Unauthorized";
        break;
    case 403:
        reason = "Forbidden";
        break;
    case 404:
        reason = "Not Found";
        break;
    case 409:
        reason = "Conflict";
        break;
    case 422:
        reason = "Unprocessable Entity";
        break;
    case 500:
        reason = "Internal Server Error";
        break;
    case 502:
        reason = "Bad Gateway";
        break;
    case 503:
        reason = "Service Unavailable";
        break;
    default:
        break;
    }
    std::string text = "HTTP/1.1 " + std::to_string(status);
    // An unlisted status ends after its number, without a trailing space: 418 gives "HTTP/1.1
    // 418".
    if (*reason)
        text += std::string(" ") + reason;
    return text;
}

} // namespace platform
