#include "backends/desktop/DeepLinkUrl.h"
#include "platform/PercentEncoding.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool held) {
    if (!held)
        std::abort();
}

// A link the game would make for a value reads back as exactly that value, in both of its forms.
void CheckReadsBack(const std::string& value) {
    const desktop::LaunchLink asValue = desktop::ReadDeepLinkValue(value);
    Require(asValue.Ok() && asValue.value == value);
    for (const std::string& url :
         {desktop::DeepLinkUrlFor(value), "tessarin://" + platform::PercentEncode(value)}) {
        if (url.size() > desktop::DeepLinkUrl::MaxBytes)
            continue;
        const desktop::LaunchLink again = desktop::ReadDeepLinkUrl(url);
        Require(again.Ok() && again.value == value);
    }
}

void CheckRefusal(const desktop::LaunchLink& link) {
    Require(link.Ok() || link.value.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const desktop::LaunchLink url = desktop::ReadDeepLinkUrl(text);
    CheckRefusal(url);
    if (url.Ok()) {
        // Decoding never lengthens, and what a link gives is a value the game takes as it stands.
        Require(!url.value.empty() && url.value.size() <= text.size());
        CheckReadsBack(url.value);
    }

    const desktop::LaunchLink value = desktop::ReadDeepLinkValue(text);
    CheckRefusal(value);
    if (value.Ok()) {
        Require(value.value == text);
        CheckReadsBack(value.value);
    }
    return 0;
}
