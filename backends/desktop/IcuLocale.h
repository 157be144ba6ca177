#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "backends/desktop/IcuLibrary.h"
#include "platform/Locale.h"

namespace desktop {

// Closes a date format with the library that made it.
struct CloseIcuDateFormat {
    const IcuLibrary* icu = nullptr;
    void operator()(UDateFormat* format) const { icu->dateClose(format); }
};

// Cultures through ICU's C calls, from a library opened the first time a date is written or read or a
// culture looked up (IcuLibrary.h). The device culture is the process's default locale, or the one
// given (the scenario runner's `culture`). A culture's formats are made when a text of it is first
// written or read, each once.
//
// ICU's first date format costs milliseconds (its locale data is loaded then): PrepareReading makes a
// culture's reading format on a thread of its own, and the first text written or read waits for it.
//
// A text read again in the same culture is answered from the last reading: a culture's reading format
// is made once and reads a text the same way for as long as it lives, and the menu reads the saved
// gift's date every frame.
//
// Without the library no culture writes or reads a date, the device culture is "en-US", and the log
// says once which library and why.
class IcuLocale : public platform::Locale {
public:
    using Log = std::function<void(const std::string&)>;

    explicit IcuLocale(Log log = {}, std::string library = IcuLibraryFileName());
    explicit IcuLocale(std::string deviceCulture, Log log = {}, std::string library = IcuLibraryFileName());
    ~IcuLocale() override;
    IcuLocale(const IcuLocale&) = delete;
    IcuLocale& operator=(const IcuLocale&) = delete;

    std::string DeviceCultureName() const override;
    // Starts making the culture's reading format beside the caller; once only.
    void PrepareReading(const std::string& culture);

    std::optional<std::string> FormatDateTime(const std::string& culture,
                                              platform::LocalTime time) const override;
    std::optional<platform::LocalTime> ParseDateTime(const std::string& culture,
                                                     const std::string& text) const override;

    // The canonical BCP 47 name of a culture, or empty when ICU does not know it (or is missing).
    static std::string Canonical(const std::string& name);

private:
    using DateFormat = std::unique_ptr<UDateFormat, CloseIcuDateFormat>;
    // A culture's general date-and-time pattern, found once per culture name, and the formats made from
    // it when first needed: one that writes as ICU does, and one that reads with every kind of space
    // taken as a plain one. No pattern for a name that is no culture name.
    struct GeneralFormats {
        std::string localeId;
        std::u16string pattern; // empty: no culture
        DateFormat writing;
        DateFormat reading;
    };
    // The library, loaded by the first caller on any thread; null when it is missing.
    const IcuLibrary* Icu() const;
    // Says once, on the caller's thread, that the library is missing, once a load was tried.
    void ReportMissing() const;
    // The device's culture and ICU's ID of its locale, found once on any thread.
    void NameDevice() const;
    GeneralFormats MakeFormats(const std::string& culture) const;
    // Takes in what PrepareReading made, once its thread is done.
    void TakePrepared() const;
    GeneralFormats& FormatsOf(const std::string& culture) const;
    UDateFormat* WritingFormat(const std::string& culture) const;
    UDateFormat* ReadingFormat(const std::string& culture) const;
    // A text read by ICU.
    std::optional<platform::LocalTime> Read(const std::string& culture, const std::string& text) const;

    Log log_;
    std::string library_;
    mutable std::once_flag loading_;
    mutable const IcuLibrary* icu_ = nullptr;
    mutable std::atomic<bool> tried_{false}; // set once icu_ is
    mutable bool reported_ = false;
    mutable std::once_flag naming_;
    mutable std::string device_;
    // ICU's ID of the default locale the device culture was named from, taken as it is rather than read
    // back from its name: a name with an extension (the POSIX locale's "en-US-u-va-posix") makes ICU
    // load its whole table of keywords to read it. Empty when a culture was given.
    mutable std::string deviceId_;
    mutable std::map<std::string, GeneralFormats, std::less<>> formats_;
    // The last text read, its culture and what it read as.
    struct Reading {
        bool done = false;
        std::string culture;
        std::string text;
        std::optional<platform::LocalTime> time;
    };
    mutable Reading lastRead_;
    // The thread touches only these two until it is joined.
    mutable std::thread preparing_;
    mutable std::pair<std::string, GeneralFormats> prepared_;
};

} // namespace desktop
