#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/Locale.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace desktop {

// Cultures through ICU. The device culture is the process's default locale, or the one given (the
// scenario runner's `culture`).
class IcuLocale : public platform::Locale {
public:
    IcuLocale();
    explicit IcuLocale(const std::string& deviceCulture);
    ~IcuLocale() override;
    std::string DeviceCultureName() const override { return device_; }

    std::optional<std::string> FormatDateTime(const std::string& culture,
                                              platform::LocalTime time) const override;
    std::optional<platform::LocalTime> ParseDateTime(const std::string& culture,
                                                     const std::string& text) const override;

    // The canonical BCP 47 name of a culture, or empty when ICU does not know it.
    static std::string Canonical(const std::string& name);

private:
    // A culture's general date-and-time format, made once per culture name: one that writes as ICU
    // does, and one that reads with every kind of space taken as a plain one. Both null for a name that
    // is no culture name.
    struct GeneralFormats {
        std::unique_ptr<icu::SimpleDateFormat> writing;
        std::unique_ptr<icu::SimpleDateFormat> reading;
    };
    const GeneralFormats& FormatsOf(const std::string& culture) const;

    std::string device_;
    mutable std::map<std::string, GeneralFormats, std::less<>> formats_;
};

} // namespace desktop
