/*
 * Checks which setting values and settings files are refused, and that the message names the
 * setting or the file at fault. Most cases load the shipped defaults, try one change through Set,
 * SetAssignment or MergeFile, and look at the text ErrorOf takes from the exception; scenario
 * scripts are judged by exit code and stderr instead. The files tried are written to a temporary
 * folder first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/ScenarioRunner.h"
#include "config/Settings.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

config::Settings Defaults() {
    return config::Settings::LoadDefaults(fs::path(TESSARIN_DATA) / "settings.json");
}

// An empty result means nothing was thrown. Only SettingsError is caught, so an exception of
// another type still fails the test.
std::string ErrorOf(const std::function<void()>& act) {
    try {
        act();
    } catch (const config::SettingsError& e) {
        return e.what();
    }
    return "";
}

// A fixed step of 0 or less, or near 0, never lets a frame end; nan and inf run no step at all.
TEST(FixedStepSetting, OutOfRangeIsRefusedFromEverySource) {
    test_support::TempFolder temp{"tessarin-settings"};
    for (const char* text : {"0", "-1", "1e-12", "nan", "inf", "-inf", "2"}) {
        config::Settings settings = Defaults();
        std::string error = ErrorOf([&] { settings.Set("engine.fixedStep", text); });
        EXPECT_NE(error.find("engine.fixedStep"), std::string::npos) << text << ": " << error;
        EXPECT_EQ(settings.GetNumber("engine.fixedStep"), 0.02) << "a refused value leaves the old one";
        error = ErrorOf([&] { settings.SetAssignment(std::string("engine.fixedStep=") + text); });
        EXPECT_NE(error.find("engine.fixedStep"), std::string::npos) << text << ": " << error;
    }
    // nan and inf are left out here because JSON has no number for them.
    for (const char* number : {"0", "-1", "1e-12", "2"}) {
        fs::path user = temp.Path() / "user.json";
        // The stream is a temporary, closed at the end of the statement, so MergeFile sees the
        // whole file. Each round overwrites the last one.
        std::ofstream(user) << R"({"engine.fixedStep": )" << number << "}";
        config::Settings settings = Defaults();
        std::string error = ErrorOf([&] { settings.MergeFile(user); });
        EXPECT_NE(
            error.find(user.string() + ": setting 'engine.fixedStep' must be between 0.001 and 1 second"),
            std::string::npos)
            << number << ": " << error;
    }
    config::Settings settings = Defaults();
    // Both ends belong to the range; a refusal here would throw and fail the test.
    settings.Set("engine.fixedStep", "0.001");
    settings.Set("engine.fixedStep", "1");
    EXPECT_EQ(settings.GetNumber("engine.fixedStep"), 1);
}

TEST(FixedStepSetting, AScenarioSettingOutOfRangeIsAScriptError) {
    for (const char* text : {"0", "1e-12", "nan"}) {
        std::ostringstream out, err;
        app::ScenarioRunner runner({fs::path(TESSARIN_FIXTURES) / "runner", false, &out, &err});
        std::istringstream script(std::string("setting engine.fixedStep ") + text + "\nstart\nrun 1\n");
        EXPECT_EQ(runner.Run(script), 2) << text;
        EXPECT_NE(err.str().find("script error at line 1"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("engine.fixedStep"), std::string::npos) << err.str();
    }
}

TEST(SettingsFiles, WhatIsNotASmallRegularFileIsRefusedInOneLine) {
    test_support::TempFolder temp{"tessarin-settings"};
    // This one never ends, so reading it through first would hang the test.
    fs::create_symlink("/dev/zero", temp.Path() / "zeros.json");
    fs::create_directory(temp.Path() / "folder.json");
    // Spaces are valid before the closing brace, so the 2097152 of them leave the JSON correct and
    // only its size can be the reason to refuse it.
    std::ofstream(temp.Path() / "huge.json") << "{\"ads.fill\": 1" << std::string(2 << 20, ' ') << "}";
    for (const char* name : {"zeros.json", "folder.json", "huge.json"}) {
        config::Settings settings = Defaults();
        std::string error = ErrorOf([&] { settings.MergeFile(temp.Path() / name); });
        EXPECT_NE(error.find((temp.Path() / name).string() + ": is "), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        error = ErrorOf([&] { config::Settings::LoadDefaults(temp.Path() / name); });
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    config::Settings settings = Defaults();
    EXPECT_EQ(ErrorOf([&] { settings.MergeFile(temp.Path() / "absent.json"); }), "")
        << "a missing file is none";
}

} // namespace
