#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/Locale.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace desktop {

// Cultures through ICU. The device culture is the process's default locale, or the one given (the
// scenario runner's `culture`). A culture's formats are made when a text of it is first written or
// read, each once.
//
// ICU's first date format costs milliseconds (its locale data is loaded then): PrepareReading makes a
// culture's reading format on a thread of its own, and the first text written or read waits for it.
class IcuLocale : public platform::Locale {
public:
    IcuLocale();
    explicit IcuLocale(const std::string& deviceCulture);
    ~IcuLocale() override;
    std::string DeviceCultureName() const override { return device_; }
    // Starts making the culture's reading format beside the caller; once only.
    void PrepareReading(const std::string& culture);

    std::optional<std::string> FormatDateTime(const std::string& culture,
                                              platform::LocalTime time) const override;
    std::optional<platform::LocalTime> ParseDateTime(const std::string& culture,
                                                     const std::string& text) const override;

    // The canonical BCP 47 name of a culture, or empty when ICU does not know it.
    static std::string Canonical(const std::string& name);

private:
    // A culture's general date-and-time pattern, found once per culture name, and the formats made from
    // it when first needed: one that writes as ICU does, and one that reads with every kind of space
    // taken as a plain one. No pattern for a name that is no culture name.
    struct GeneralFormats {
        icu::Locale locale;
        icu::UnicodeString pattern; // empty: no culture
        std::unique_ptr<icu::SimpleDateFormat> writing;
        std::unique_ptr<icu::SimpleDateFormat> reading;
    };
    GeneralFormats MakeFormats(const std::string& culture) const;
    // Takes in what PrepareReading made, once its thread is done.
    void TakePrepared() const;
    GeneralFormats& FormatsOf(const std::string& culture) const;
    icu::SimpleDateFormat* WritingFormat(const std::string& culture) const;
    icu::SimpleDateFormat* ReadingFormat(const std::string& culture) const;

    std::string device_;
    // The default locale the device culture was named from, taken as it is rather than read back from
    // its name: a name with an extension (the POSIX locale's "en-US-u-va-posix") makes ICU load its
    // whole table of keywords to read it. Null when a culture was given.
    std::optional<icu::Locale> deviceLocale_;
    mutable std::map<std::string, GeneralFormats, std::less<>> formats_;
    // The thread touches only these two until it is joined.
    mutable std::thread preparing_;
    mutable std::pair<std::string, GeneralFormats> prepared_;
};

} // namespace desktop
