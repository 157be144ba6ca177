#pragma once
// The rules every HTTP provider shares, so that the scripted run answers as the real client does.
#include <string>
#include <string_view>

namespace platform {

// The scheme is https (in any case) and something follows it.
bool IsHttpsUrl(std::string_view url);

// The error text of a request that was refused because its URL is not https.
inline constexpr const char* kNotHttpsError = "Refused: only https URLs are sent";

// The error text of an answer with a status outside 2xx, as a status line ("HTTP/1.1 500 Internal
// Server Error").
std::string HttpStatusError(int status);

inline bool IsSuccessStatus(int status) {
    return status >= 200 && status <= 299;
}

} // namespace platform
