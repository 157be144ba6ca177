// Any text as the main menu's layout, launched in the headless game with the game's own classes, art
// and sounds: it either stops the launch with one layout line that names the file, leaving no object
// behind, or its screen is built and plays on. A layout the check passes is never refused by the build.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "app/HeadlessGame.h"
#include "config/ScreenLoader.h"
#include "tests/support/FuzzCheck.h"

using test_support::FuzzCheck;

namespace {

namespace fs = std::filesystem;

// A data folder of the game's own files with the menu's layout left to each input.
fs::path DataFolder() {
    std::string pattern = (fs::temp_directory_path() / "tessarin-fuzz-layout-XXXXXX").string();
    FuzzCheck(mkdtemp(pattern.data()) != nullptr);
    const fs::path data = pattern;
    const fs::path game = TESSARIN_DATA_DIR;
    for (const char* folder : {"art", "sfx", "fonts"})
        fs::create_directory_symlink(game / folder, data / folder);
    fs::create_symlink(game / "settings.json", data / "settings.json");
    fs::create_directory(data / "screens");
    for (const char* screen : {"play.json", "templates.json"})
        fs::create_symlink(game / "screens" / screen, data / "screens" / screen);
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path folder = DataFolder();
    const fs::path menu = folder / "screens" / "menu.json";
    std::ofstream(menu, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    app::HeadlessOptions options;
    options.dataDir = folder;
    app::HeadlessGame game(std::move(options));
    try {
        game.Launch(0, false);
    } catch (const config::LayoutError& e) {
        FuzzCheck(!game.Launched()); // refused by the check, not half built
        const std::string line = e.what();
        FuzzCheck(line.find('\n') == std::string::npos);
        FuzzCheck(line.rfind(menu.string() + ": ", 0) == 0);
        FuzzCheck(game.GetEngine().GetWorld().Roots().empty());
        return 0;
    }
    game.Frames(3);
    return 0;
}
