#include "backends/desktop/IcuLocale.h"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <cmath>

namespace desktop {

namespace {
std::string Tag(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::string tag = locale.toLanguageTag<std::string>(status);
    return U_SUCCESS(status) ? tag : std::string();
}

icu::UnicodeString PatternOf(icu::DateFormat* format) {
    icu::UnicodeString pattern;
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format))
        simple->toPattern(pattern);
    return pattern;
}

// The date texts carry no zone: a local time is formatted and parsed as if it were UTC, on a purely
// Gregorian calendar, so that every local date maps to one instant and back.
constexpr double kMillisPerMicro = 1e-3;

std::unique_ptr<icu::SimpleDateFormat> MakeFormat(const icu::UnicodeString& pattern,
                                                  const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
    if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(calendar.get()))
        gregorian->setGregorianChange(U_DATE_MIN, status);
    calendar->setTimeZone(*icu::TimeZone::getGMT());
    format->adoptCalendar(calendar.release());
    // A day or month out of range is no date.
    format->setCalendarLenient(false);
    return format;
}

// Every space character as a plain space, quoted literals of a pattern included.
icu::UnicodeString PlainSpaces(icu::UnicodeString text) {
    for (int32_t i = 0; i < text.length(); ++i)
        if (u_isUWhiteSpace(text.charAt(i)))
            text.setCharAt(i, u' ');
    return text;
}
} // namespace

IcuLocale::IcuLocale() {
    const icu::Locale& device = icu::Locale::getDefault();
    device_ = Tag(device);
    if (device_.empty() || device_ == "und")
        device_ = "en-US";
    else
        deviceLocale_ = device;
}

IcuLocale::IcuLocale(const std::string& deviceCulture) : device_(deviceCulture) {}

IcuLocale::~IcuLocale() {
    if (preparing_.joinable())
        preparing_.join();
}

void IcuLocale::PrepareReading(const std::string& culture) {
    if (preparing_.joinable() || formats_.contains(culture))
        return;
    prepared_.first = culture;
    preparing_ = std::thread([this] {
        GeneralFormats formats = MakeFormats(prepared_.first);
        if (!formats.pattern.isEmpty())
            formats.reading = MakeFormat(PlainSpaces(formats.pattern), formats.locale);
        prepared_.second = std::move(formats);
    });
}

void IcuLocale::TakePrepared() const {
    if (!preparing_.joinable())
        return;
    preparing_.join();
    formats_.emplace(std::move(prepared_.first), std::move(prepared_.second));
}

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

IcuLocale::GeneralFormats IcuLocale::MakeFormats(const std::string& culture) const {
    GeneralFormats formats;
    UErrorCode status = U_ZERO_ERROR;
    formats.locale =
        culture == device_ && deviceLocale_ ? *deviceLocale_ : icu::Locale::forLanguageTag(culture, status);
    const icu::Locale& locale = formats.locale;
    if (U_SUCCESS(status) && !locale.isBogus() && !std::string(locale.getLanguage()).empty()) {
        // ICU's long time pattern adds a zone, which a date text has not: the medium one ends at seconds.
        std::unique_ptr<icu::DateFormat> date(
            icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
        std::unique_ptr<icu::DateFormat> time(
            icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
        const icu::UnicodeString datePattern = PatternOf(date.get()), timePattern = PatternOf(time.get());
        if (!datePattern.isEmpty() && !timePattern.isEmpty())
            formats.pattern = datePattern + u" " + timePattern;
    }
    return formats;
}

IcuLocale::GeneralFormats& IcuLocale::FormatsOf(const std::string& culture) const {
    TakePrepared();
    if (auto known = formats_.find(culture); known != formats_.end())
        return known->second;
    return formats_.emplace(culture, MakeFormats(culture)).first->second;
}

icu::SimpleDateFormat* IcuLocale::WritingFormat(const std::string& culture) const {
    GeneralFormats& formats = FormatsOf(culture);
    if (!formats.writing && !formats.pattern.isEmpty())
        formats.writing = MakeFormat(formats.pattern, formats.locale);
    return formats.writing.get();
}

icu::SimpleDateFormat* IcuLocale::ReadingFormat(const std::string& culture) const {
    GeneralFormats& formats = FormatsOf(culture);
    if (!formats.reading && !formats.pattern.isEmpty())
        formats.reading = MakeFormat(PlainSpaces(formats.pattern), formats.locale);
    return formats.reading.get();
}

std::optional<std::string> IcuLocale::FormatDateTime(const std::string& culture,
                                                     platform::LocalTime time) const {
    icu::SimpleDateFormat* format = WritingFormat(culture);
    if (!format)
        return std::nullopt;
    const double millis = std::floor(static_cast<double>(time.time_since_epoch().count()) * kMillisPerMicro);
    icu::UnicodeString text;
    format->format(millis, text);
    std::string out;
    return text.toUTF8String(out);
}

std::optional<platform::LocalTime> IcuLocale::ParseDateTime(const std::string& culture,
                                                            const std::string& text) const {
    icu::SimpleDateFormat* format = ReadingFormat(culture);
    if (!format)
        return std::nullopt;
    // ICU 72 writes U+202F before "PM" in en-US and older data a plain space: both read the same.
    const icu::UnicodeString unicode = PlainSpaces(icu::UnicodeString::fromUTF8(text));
    icu::ParsePosition position(0);
    const UDate millis = format->parse(unicode, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() == 0)
        return std::nullopt;
    // The whole text is the date: only white space may follow it.
    for (int32_t i = position.getIndex(); i < unicode.length(); ++i)
        if (!u_isUWhiteSpace(unicode.charAt(i)))
            return std::nullopt;
    return platform::LocalTime{std::chrono::microseconds{static_cast<int64_t>(millis) * 1000}};
}

} // namespace desktop
