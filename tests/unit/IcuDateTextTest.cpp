#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "backends/desktop/IcuLibrary.h"
#include "backends/desktop/IcuLocale.h"
#include "backends/desktop/IcuLocaleOfDevice.h"
#include "platform/LocalTime.h"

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

// A text read again is answered as ICU read it, and a text or a culture other than the last one's is
// read anew: the same text is the first of January in one culture, the second in another, and no date
// in a third.
TEST(IcuDateText, ATextReadAgainReadsAsItDid) {
    const char* text = "1/2/26 1:05:09 PM";
    const desktop::IcuLocale fresh("en-US");
    ASSERT_EQ(fresh.ParseDateTime("en-US", text), At(2026, 1, 2, 13, 5, 9));
    ASSERT_EQ(fresh.ParseDateTime("en-AU", text), At(2026, 2, 1, 13, 5, 9));
    const struct {
        const char* culture;
        const char* text;
    } readings[] = {{"en-US", text},
                    {"en-US", text},
                    {"en-AU", text},
                    {"en-US", text},
                    {"de-DE", text},
                    {"de-DE", text},
                    {"de-DE", "01.02.26 13:05:09"},
                    {"en-US", "1/1/26 1:05:09 PM"},
                    {"en-US", "yesterday"},
                    {"en-US", "yesterday"},
                    {"en-US", text},
                    {"no-such-culture", text},
                    {"en-US", text}};
    const desktop::IcuLocale locale("en-US");
    for (const auto& reading : readings) {
        const desktop::IcuLocale once("en-US");
        EXPECT_EQ(locale.ParseDateTime(reading.culture, reading.text),
                  once.ParseDateTime(reading.culture, reading.text))
            << reading.culture << ": '" << reading.text << "'";
    }
    EXPECT_EQ(locale.ParseDateTime("de-DE", text), std::nullopt);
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

// Whatever the process's locale, the device culture is ICU's default locale: named without ICU when
// the POSIX name is plain, and the same as ICU names it. Its formats come from the default locale
// itself, not from its name read back: they write and read as the name's do, the POSIX locale's
// extension included. Each case runs in a process of its own, as ICU reads the locale once.
TEST(IcuDateText, TheDeviceCultureIsIcusDefaultLocale) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Under any variable but LANG, LANG names another culture, which the variable must override.
    const struct {
        const char* variable;
        const char* value; // null: unset
        bool plain;
    } cases[] = {{"LANG", nullptr, true},
                 {"LANG", "C", true},
                 {"LANG", "POSIX", true},
                 {"LANG", "C.UTF-8", true},
                 {"LANG", "en_US.UTF-8", true},
                 {"LANG", "de_DE.UTF-8", true},
                 {"LANG", "fr_FR", true},
                 {"LANG", "ja_JP.eucJP", true},
                 {"LANG", "zh_TW.UTF-8", true},
                 {"LANG", "ar_EG.UTF-8", true},
                 {"LANG", "th_TH.UTF-8", true},
                 {"LANG", "de", true},
                 {"LC_ALL", "de_DE.UTF-8", true},
                 {"LC_MESSAGES", "ja_JP.UTF-8", true},
                 {"LC_ALL", "C", true},
                 {"LANG", "sr_RS@latin", false},
                 {"LANG", "iw_IL.UTF-8", false},
                 {"LANG", "en_UK", false},
                 {"LANG", "es_419", false},
                 {"LANG", "", false},
                 {"LC_ALL", "", false}};
    const LocalTime t = At(2026, 3, 29, 13, 5, 9);
    for (const auto& c : cases) {
        const std::string setting = std::string(c.variable) + "=" + (c.value ? c.value : "(unset)");
        EXPECT_EXIT(
            {
                for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
                    unsetenv(variable);
                if (std::string(c.variable) != "LANG")
                    setenv("LANG", "fr_FR.UTF-8", 1);
                if (c.value)
                    setenv(c.variable, c.value, 1);
                std::string fault;
                const std::optional<desktop::DeviceLocaleName> plain = desktop::PlainDeviceLocaleOfProcess();
                const desktop::IcuLocale fromDevice;
                const std::string culture = fromDevice.DeviceCultureName();
                const desktop::IcuLibrary& icu = desktop::SharedIcuLibrary(desktop::IcuLibraryFileName());
                const std::string id = icu.getDefault();
                char tag[200];
                UErrorCode status = U_ZERO_ERROR;
                tag[icu.toLanguageTag(id.c_str(), tag, sizeof tag - 1, false, &status)] = '\0';
                if (plain.has_value() != c.plain)
                    fault += " plain: " + std::to_string(plain.has_value());
                if (plain && (plain->culture != tag || plain->icuId != id))
                    fault += " named " + plain->culture + " (" + plain->icuId + ") without ICU";
                // A locale ICU names "und" is no culture: the device's is then American English.
                const std::string expected = *tag && std::string(tag) != "und" ? tag : "en-US";
                if (culture != expected)
                    fault += " device culture " + culture + ", ICU's " + tag;
                const desktop::IcuLocale named(culture);
                const auto text = fromDevice.FormatDateTime(culture, t);
                if (!text || text != named.FormatDateTime(culture, t))
                    fault += " writes " + text.value_or("nothing") + " as " + culture;
                else if (fromDevice.ParseDateTime(culture, *text) != floor<seconds>(t) ||
                         named.ParseDateTime(culture, *text) != floor<seconds>(t))
                    fault += " does not read back " + *text;
                std::fputs(fault.c_str(), stderr);
                std::exit(fault.empty() ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << setting;
    }
}

// Without ICU's library no culture writes or reads a date, the device culture is "en-US", and the log
// says once which file and why; a device named without ICU asks for nothing until a date is.
TEST(IcuDateText, AMissingLibraryWritesAndReadsNothingAndSaysSoOnce) {
    const std::string library = "libtessarin-no-such-icu.so.72";
    std::vector<std::string> lines;
    const auto log = [&lines](const std::string& line) { lines.push_back(line); };
    const desktop::IcuLocale locale("de-DE", log, library);
    EXPECT_EQ(locale.DeviceCultureName(), "de-DE");
    EXPECT_TRUE(lines.empty());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(locale.FormatDateTime("de-DE", At(2026, 1, 1, 13, 5, 9)), std::nullopt);
        EXPECT_EQ(locale.ParseDateTime("de-DE", "01.01.26 13:05:09"), std::nullopt);
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Dates and cultures: " + library + " could not be loaded: ", 0), 0u) << lines[0];

    setenv("LANG", "sr_RS@latin", 1);
    std::vector<std::string> deviceLines;
    const desktop::IcuLocale device([&deviceLines](const std::string& line) { deviceLines.push_back(line); },
                                    library);
    EXPECT_EQ(device.DeviceCultureName(), "en-US");
    EXPECT_EQ(deviceLines.size(), 1u);

    setenv("LANG", "de_DE.UTF-8", 1);
    std::vector<std::string> plainLines;
    desktop::IcuLocale plain([&plainLines](const std::string& line) { plainLines.push_back(line); }, library);
    EXPECT_EQ(plain.DeviceCultureName(), "de-DE");
    EXPECT_TRUE(plainLines.empty());
    plain.PrepareReading("de-DE");
    EXPECT_EQ(plain.ParseDateTime("de-DE", "01.01.26 13:05:09"), std::nullopt);
    EXPECT_EQ(plainLines.size(), 1u);
    unsetenv("LANG");
}

// The loader names the file and the first call it lacks; the game's own library has every call.
TEST(IcuDateText, TheLoaderNamesWhatIsMissing) {
    EXPECT_EQ(desktop::LoadIcuLibrary(desktop::IcuLibraryFileName()).error, "");
    const desktop::IcuLibrary other = desktop::LoadIcuLibrary("libz.so.1");
    EXPECT_EQ(other.error.rfind("Dates and cultures: libz.so.1 lacks a call: ", 0), 0u) << other.error;
    const std::string firstCall = "uloc_getDefault_" + std::to_string(U_ICU_VERSION_MAJOR_NUM);
    EXPECT_NE(other.error.find(firstCall), std::string::npos) << other.error;
    EXPECT_EQ(other.dateOpen, nullptr);
    EXPECT_EQ(other.getDefault, nullptr);
}

} // namespace
