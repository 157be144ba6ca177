#include "backends/desktop/IcuLocale.h"

#include <cmath>
#include <cstring>

#include "backends/desktop/IcuLocaleOfDevice.h"

namespace desktop {

namespace {
// Longer than any locale ID or language tag ICU keeps (its own limit is 157).
constexpr int32_t kNameCapacity = 512;

std::string Tag(const IcuLibrary& icu, const std::string& id) {
    char tag[kNameCapacity];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = icu.toLanguageTag(id.c_str(), tag, kNameCapacity, false, &status);
    if (U_FAILURE(status) || length >= kNameCapacity)
        return {};
    return std::string(tag, static_cast<std::size_t>(length));
}

// ICU's ID of a BCP 47 name, the whole name read; none for what is no culture name.
std::optional<std::string> IdOfTag(const IcuLibrary& icu, const std::string& tag) {
    char read[kNameCapacity], id[kNameCapacity];
    int32_t parsed = 0;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = icu.forLanguageTag(tag.c_str(), read, kNameCapacity, &parsed, &status);
    if (U_FAILURE(status) || length >= kNameCapacity || static_cast<std::size_t>(parsed) != tag.size())
        return std::nullopt;
    length = icu.getName(read, id, kNameCapacity, &status);
    if (U_FAILURE(status) || length >= kNameCapacity)
        return std::nullopt;
    return std::string(id, static_cast<std::size_t>(length));
}

// A locale without a language is no culture.
bool HasLanguage(const IcuLibrary& icu, const std::string& id) {
    char language[kNameCapacity];
    UErrorCode status = U_ZERO_ERROR;
    return icu.getLanguage(id.c_str(), language, kNameCapacity, &status) > 0 && U_SUCCESS(status);
}

std::u16string PatternOf(const IcuLibrary& icu, UDateFormatStyle time, UDateFormatStyle date,
                         const std::string& localeId) {
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* format = icu.dateOpen(time, date, localeId.c_str(), nullptr, -1, nullptr, -1, &status);
    std::u16string pattern;
    if (U_SUCCESS(status)) {
        pattern.resize(64);
        int32_t length = icu.datePattern(format, false, pattern.data(), 64, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            status = U_ZERO_ERROR;
            pattern.resize(static_cast<std::size_t>(length));
            length = icu.datePattern(format, false, pattern.data(), length, &status);
        }
        pattern.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    }
    if (format)
        icu.dateClose(format);
    return pattern;
}

std::u16string Utf16(const IcuLibrary& icu, const std::string& text) {
    // A byte that is no UTF-8 reads as U+FFFD, as ICU's strings take it.
    std::u16string out(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    icu.fromUtf8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                 static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

std::optional<std::string> Utf8(const IcuLibrary& icu, const std::u16string& text) {
    std::string out(text.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    icu.toUtf8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
               static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// Every space character as a plain space, quoted literals of a pattern included.
std::u16string PlainSpaces(const IcuLibrary& icu, std::u16string text) {
    for (char16_t& c : text)
        if (icu.isWhiteSpace(c))
            c = u' ';
    return text;
}

// The date texts carry no zone: a local time is formatted and parsed as if it were UTC, on a purely
// Gregorian calendar, so that every local date maps to one instant and back. A calendar that only
// counts its years otherwise (the Buddhist one) keeps its own change, which ICU's C calls leave alone.
constexpr double kMillisPerMicro = 1e-3;

UDateFormat* MakeFormat(const IcuLibrary& icu, const std::u16string& pattern, const std::string& localeId) {
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* format = icu.dateOpen(UDAT_PATTERN, UDAT_PATTERN, localeId.c_str(), nullptr, -1,
                                       pattern.data(), static_cast<int32_t>(pattern.size()), &status);
    if (U_FAILURE(status)) {
        if (format)
            icu.dateClose(format);
        return nullptr;
    }
    UCalendar* calendar = icu.calendarClone(icu.dateCalendar(format), &status);
    if (U_FAILURE(status)) {
        icu.dateClose(format);
        return nullptr;
    }
    UErrorCode notGregorian = U_ZERO_ERROR;
    icu.calendarSetGregorianChange(calendar, U_DATE_MIN, &notGregorian);
    icu.calendarSetTimeZone(calendar, u"GMT", -1, &status);
    // A day or month out of range is no date.
    icu.calendarSetAttribute(calendar, UCAL_LENIENT, 0);
    icu.dateSetCalendar(format, calendar);
    icu.calendarClose(calendar);
    if (U_FAILURE(status)) {
        icu.dateClose(format);
        return nullptr;
    }
    return format;
}
} // namespace

IcuLocale::IcuLocale(Log log, std::string library) : log_(std::move(log)), library_(std::move(library)) {
    // Read now, as ICU would have read it at this point; ICU itself only when the name is not plain.
    if (std::optional<DeviceLocaleName> plain = PlainDeviceLocaleOfProcess()) {
        device_ = std::move(plain->culture);
        deviceId_ = std::move(plain->icuId);
    }
}

IcuLocale::IcuLocale(std::string deviceCulture, Log log, std::string library)
    : log_(std::move(log)), library_(std::move(library)), device_(std::move(deviceCulture)) {}

IcuLocale::~IcuLocale() {
    if (preparing_.joinable())
        preparing_.join();
}

const IcuLibrary* IcuLocale::Icu() const {
    std::call_once(loading_, [this] {
        const IcuLibrary& icu = SharedIcuLibrary(library_);
        if (icu.error.empty())
            icu_ = &icu;
        tried_.store(true, std::memory_order_release);
    });
    return icu_;
}

void IcuLocale::ReportMissing() const {
    if (reported_ || !tried_.load(std::memory_order_acquire) || icu_)
        return;
    reported_ = true;
    if (log_)
        log_(SharedIcuLibrary(library_).error);
}

void IcuLocale::NameDevice() const {
    std::call_once(naming_, [this] {
        if (!device_.empty())
            return;
        device_ = "en-US";
        const IcuLibrary* icu = Icu();
        if (!icu)
            return;
        const std::string id = icu->getDefault();
        const std::string tag = Tag(*icu, id);
        if (!tag.empty() && tag != "und") {
            device_ = tag;
            deviceId_ = id;
        }
    });
}

std::string IcuLocale::DeviceCultureName() const {
    NameDevice();
    ReportMissing();
    return device_;
}

void IcuLocale::PrepareReading(const std::string& culture) {
    if (preparing_.joinable() || formats_.contains(culture))
        return;
    prepared_.first = culture;
    preparing_ = std::thread([this] {
        GeneralFormats formats = MakeFormats(prepared_.first);
        if (!formats.pattern.empty())
            formats.reading.reset(MakeFormat(*icu_, PlainSpaces(*icu_, formats.pattern), formats.localeId));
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
    const IcuLibrary& icu = SharedIcuLibrary(IcuLibraryFileName());
    if (!icu.error.empty())
        return {};
    const std::optional<std::string> id = IdOfTag(icu, name);
    if (!id || !HasLanguage(icu, *id))
        return {};
    // A culture ICU has no data for is no culture of a device.
    const int32_t count = icu.countAvailable();
    for (int32_t i = 0; i < count; ++i)
        if (*id == icu.getAvailable(i))
            return Tag(icu, *id);
    return {};
}

IcuLocale::GeneralFormats IcuLocale::MakeFormats(const std::string& culture) const {
    GeneralFormats formats;
    const IcuLibrary* icu = Icu();
    if (!icu)
        return formats;
    formats.writing = DateFormat(nullptr, {icu});
    formats.reading = DateFormat(nullptr, {icu});
    NameDevice();
    if (culture == device_ && !deviceId_.empty()) {
        formats.localeId = deviceId_;
    } else if (std::optional<std::string> id = IdOfTag(*icu, culture)) {
        formats.localeId = std::move(*id);
    }
    if (!HasLanguage(*icu, formats.localeId))
        return formats;
    // ICU's long time pattern adds a zone, which a date text has not: the medium one ends at seconds.
    const std::u16string date = PatternOf(*icu, UDAT_NONE, UDAT_SHORT, formats.localeId);
    const std::u16string time = PatternOf(*icu, UDAT_MEDIUM, UDAT_NONE, formats.localeId);
    if (!date.empty() && !time.empty())
        formats.pattern = date + u" " + time;
    return formats;
}

IcuLocale::GeneralFormats& IcuLocale::FormatsOf(const std::string& culture) const {
    TakePrepared();
    if (auto known = formats_.find(culture); known != formats_.end())
        return known->second;
    return formats_.emplace(culture, MakeFormats(culture)).first->second;
}

UDateFormat* IcuLocale::WritingFormat(const std::string& culture) const {
    GeneralFormats& formats = FormatsOf(culture);
    if (!formats.writing && !formats.pattern.empty())
        formats.writing.reset(MakeFormat(*icu_, formats.pattern, formats.localeId));
    return formats.writing.get();
}

UDateFormat* IcuLocale::ReadingFormat(const std::string& culture) const {
    GeneralFormats& formats = FormatsOf(culture);
    if (!formats.reading && !formats.pattern.empty())
        formats.reading.reset(MakeFormat(*icu_, PlainSpaces(*icu_, formats.pattern), formats.localeId));
    return formats.reading.get();
}

std::optional<std::string> IcuLocale::FormatDateTime(const std::string& culture,
                                                     platform::LocalTime time) const {
    UDateFormat* format = WritingFormat(culture);
    ReportMissing();
    if (!format)
        return std::nullopt;
    const double millis = std::floor(static_cast<double>(time.time_since_epoch().count()) * kMillisPerMicro);
    std::u16string text(64, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = icu_->dateFormat(format, millis, text.data(), 64, nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        text.resize(static_cast<std::size_t>(length));
        length = icu_->dateFormat(format, millis, text.data(), length, nullptr, &status);
    }
    // A text that failed is no date: nothing is saved from it.
    if (U_FAILURE(status))
        return std::nullopt;
    text.resize(static_cast<std::size_t>(length));
    return Utf8(*icu_, text);
}

std::optional<platform::LocalTime> IcuLocale::ParseDateTime(const std::string& culture,
                                                            const std::string& text) const {
    if (lastRead_.done && lastRead_.text == text && lastRead_.culture == culture)
        return lastRead_.time;
    std::optional<platform::LocalTime> time = Read(culture, text);
    lastRead_.done = true;
    lastRead_.culture.assign(culture);
    lastRead_.text.assign(text);
    lastRead_.time = time;
    return time;
}

std::optional<platform::LocalTime> IcuLocale::Read(const std::string& culture,
                                                   const std::string& text) const {
    UDateFormat* format = ReadingFormat(culture);
    ReportMissing();
    if (!format)
        return std::nullopt;
    // ICU 72 writes U+202F before "PM" in en-US and older data a plain space: both read the same.
    const std::u16string unicode = PlainSpaces(*icu_, Utf16(*icu_, text));
    int32_t position = 0;
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis =
        icu_->dateParse(format, unicode.data(), static_cast<int32_t>(unicode.size()), &position, &status);
    if (U_FAILURE(status) || position == 0)
        return std::nullopt;
    // The whole text is the date: only white space may follow it.
    for (std::size_t i = static_cast<std::size_t>(position); i < unicode.size(); ++i)
        if (!icu_->isWhiteSpace(unicode[i]))
            return std::nullopt;
    return platform::LocalTime{std::chrono::microseconds{static_cast<int64_t>(millis) * 1000}};
}

} // namespace desktop
