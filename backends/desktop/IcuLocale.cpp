#include "backends/desktop/IcuLocale.h"

#include <unicode/locid.h>
#include <unicode/uloc.h>

namespace desktop {

namespace {
std::string Tag(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::string tag = locale.toLanguageTag<std::string>(status);
    return U_SUCCESS(status) ? tag : std::string();
}
} // namespace

IcuLocale::IcuLocale() : device_(Tag(icu::Locale::getDefault())) {
    if (device_.empty() || device_ == "und")
        device_ = "en-US";
}

IcuLocale::IcuLocale(const std::string& deviceCulture) : device_(deviceCulture) {}

std::string IcuLocale::Canonical(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(name, status);
    if (U_FAILURE(status) || locale.isBogus() || std::string(locale.getLanguage()).empty())
        return {};
    // A culture ICU has no data for is no culture of a device.
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i)
        if (std::string(available[i].getName()) == locale.getName())
            return Tag(locale);
    return {};
}

} // namespace desktop
