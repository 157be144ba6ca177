#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "backends/desktop/IcuLocale.h"
#include "platform/LocalTime.h"

#include <unicode/locid.h>

namespace {

using namespace std::chrono;
using platform::LocalTime;

LocalTime At(int y, unsigned mo, unsigned d, int h, int mi, int s, int micros = 0) {
    return local_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s} + microseconds{micros};
}

// What a culture writes it reads back to the same whole second, whatever its digits, calendar or
// day-period marks.
TEST(IcuDateText, EveryCultureReadsBackWhatItWrote) {
    const desktop::IcuLocale locale("en-US");
    const LocalTime times[] = {At(2026, 1, 1, 12, 0, 0, 999'999), At(2026, 3, 29, 1, 59, 59),
                               At(2025, 12, 31, 23, 59, 59), At(2030, 7, 4, 0, 0, 1)};
    for (const char* culture : {"en-US", "en-GB", "de-DE", "fr-FR", "ja-JP", "zh-CN", "ko-KR", "ru-RU",
                                "tr-TR", "ar-EG", "fa-IR", "hi-IN", "th-TH", "he-IL"}) {
        for (LocalTime t : times) {
            const auto text = locale.FormatDateTime(culture, t);
            ASSERT_TRUE(text) << culture;
            const auto back = locale.ParseDateTime(culture, *text);
            ASSERT_TRUE(back) << culture << ": '" << *text << "' did not read back";
            EXPECT_EQ(*back, floor<seconds>(t)) << culture << ": '" << *text << "'";
        }
    }
}

// A reading format made ahead on its thread reads and writes as one made when first needed: for the
// culture prepared, for another culture read first, and for the device's own.
TEST(IcuDateText, FormatsPreparedAheadGiveTheSameTexts) {
    const LocalTime t = At(2026, 3, 29, 13, 5, 9);
    for (const char* culture : {"en-US", "de-DE", "ja-JP", "ar-EG", "no-such-culture"}) {
        const desktop::IcuLocale plain("en-US");
        desktop::IcuLocale prepared("en-US");
        prepared.PrepareReading(culture);
        const auto other = prepared.FormatDateTime("fr-FR", t);
        EXPECT_EQ(other, plain.FormatDateTime("fr-FR", t)) << culture;
        const auto text = plain.FormatDateTime(culture, t);
        EXPECT_EQ(prepared.FormatDateTime(culture, t), text) << culture;
        if (text) {
            EXPECT_EQ(prepared.ParseDateTime(culture, *text), plain.ParseDateTime(culture, *text)) << culture;
            EXPECT_EQ(prepared.ParseDateTime(culture, *text), floor<seconds>(t)) << culture;
        }
        EXPECT_EQ(prepared.ParseDateTime(culture, "not a date"), std::nullopt) << culture;
    }
    desktop::IcuLocale device;
    device.PrepareReading(device.DeviceCultureName());
    const desktop::IcuLocale plainDevice;
    const auto text = plainDevice.FormatDateTime(plainDevice.DeviceCultureName(), t);
    ASSERT_TRUE(text);
    EXPECT_EQ(device.ParseDateTime(device.DeviceCultureName(), *text), floor<seconds>(t));
    EXPECT_EQ(device.FormatDateTime(device.DeviceCultureName(), t), text);
    // Left unread, the thread is joined as the locale goes.
    desktop::IcuLocale unread("en-US");
    unread.PrepareReading("de-DE");
}

TEST(IcuDateText, TheGeneralFormIsShortDateSpaceMediumTime) {
    const desktop::IcuLocale locale("en-US");
    const LocalTime t = At(2026, 1, 1, 13, 5, 9, 500'000);
    // ICU 72 puts a narrow no-break space before the day period; the fraction of the second is dropped.
    EXPECT_EQ(locale.FormatDateTime("en-US", t), "1/1/26 1:05:09\u202fPM");
    EXPECT_EQ(locale.FormatDateTime("de-DE", t), "01.01.26 13:05:09");
    // Older data wrote a plain space there: such a text reads the same.
    EXPECT_EQ(locale.ParseDateTime("en-US", "1/1/26 1:05:09 PM"), At(2026, 1, 1, 13, 5, 9));
    // The saved culture decides: a German text is no American date, and the other way round.
    EXPECT_EQ(locale.ParseDateTime("en-US", "01.01.26 13:05:09"), std::nullopt);
    EXPECT_EQ(locale.ParseDateTime("de-DE", "1/1/26 1:05:09\u202fPM"), std::nullopt);
}

TEST(IcuDateText, WhatIsNoDateOrNoCultureGivesNothing) {
    const desktop::IcuLocale locale("en-US");
    for (const char* text : {"", "   ", "yesterday", "13/1/26 1:05:09 PM", "2/30/26 1:05:09 PM",
                             "1/1/26 1:61:09 PM", "1/1/26 1:05:09 PM and more", "1/1/26"}) {
        EXPECT_EQ(locale.ParseDateTime("en-US", text), std::nullopt) << "'" << text << "'";
    }
    EXPECT_EQ(locale.ParseDateTime("en-US", "1/1/26 1:05:09 PM  "), At(2026, 1, 1, 13, 5, 9));
    for (const char* culture : {"", "!!", "12-34"}) {
        EXPECT_EQ(locale.FormatDateTime(culture, At(2026, 1, 1, 0, 0, 0)), std::nullopt) << culture;
        EXPECT_EQ(locale.ParseDateTime(culture, "1/1/26 1:05:09 PM"), std::nullopt) << culture;
    }
}

// The device culture's formats come from the default locale itself, not from its name read back: they
// write and read as the name's do, the POSIX locale's extension included.
TEST(IcuDateText, TheDeviceCultureWritesAndReadsAsItsName) {
    const icu::Locale before = icu::Locale::getDefault();
    const LocalTime t = At(2026, 3, 29, 13, 5, 9);
    for (const char* device :
         {"en_US_POSIX", "en_US", "de_DE", "sr_Latn_RS", "zh_Hant_TW", "ar_EG", "th_TH"}) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(device), status);
        ASSERT_TRUE(U_SUCCESS(status)) << device;
        const desktop::IcuLocale fromDevice;
        const std::string culture = fromDevice.DeviceCultureName();
        const desktop::IcuLocale named(culture);
        const auto text = fromDevice.FormatDateTime(culture, t);
        ASSERT_TRUE(text) << device;
        EXPECT_EQ(text, named.FormatDateTime(culture, t)) << device << " as " << culture;
        EXPECT_EQ(fromDevice.ParseDateTime(culture, *text), floor<seconds>(t)) << device;
        EXPECT_EQ(named.ParseDateTime(culture, *text), floor<seconds>(t)) << device;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(before, status);
}

} // namespace
