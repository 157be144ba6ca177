// The user's settings file and --setting assignments are outside input: whatever they hold, reading
// them ends in the settings or in one SettingsError, never in a crash.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "config/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto defaults = config::Settings::LoadDefaults(TESSARIN_DATA_DIR "/settings.json");
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("tessarin-fuzz-settings-" + std::to_string(getpid()) + ".json");
    std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    config::Settings settings = defaults;
    try {
        settings.MergeFile(file);
    } catch (const config::SettingsError&) {
    }
    try {
        settings.SetAssignment(text);
    } catch (const config::SettingsError&) {
    }
    return 0;
}
