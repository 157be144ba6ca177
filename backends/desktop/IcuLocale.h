#pragma once
#include <string>

#include "platform/Locale.h"

namespace desktop {

// Cultures through ICU. The device culture is the process's default locale, or the one given (the
// scenario runner's `culture`).
class IcuLocale : public platform::Locale {
public:
    IcuLocale();
    explicit IcuLocale(const std::string& deviceCulture);
    std::string DeviceCultureName() const override { return device_; }

    // The canonical BCP 47 name of a culture, or empty when ICU does not know it.
    static std::string Canonical(const std::string& name);

private:
    std::string device_;
};

} // namespace desktop
