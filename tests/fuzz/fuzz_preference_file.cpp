// Any bytes as preferences.dat: opening the store must not crash, and a file it accepts must be exactly
// the file it would write for what it read (anything else should have been refused as damaged).
#include "backends/desktop/FilePreferenceStore.h"
#include "tests/support/PreferenceFileSeal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder name of this process's own; the folder is made for each file and removed after it. In memory
// when /dev/shm exists, as moving a damaged file aside syncs the folder, which on a disk dominates a run.
const fs::path& Folder() {
    static const fs::path folder = [] {
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "tessarin-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

void OpenStoreOn(const std::string& bytes) {
    const fs::path& folder = Folder();
    fs::create_directory(folder);
    std::ofstream(folder / "preferences.dat", std::ios::binary | std::ios::trunc) << bytes;
    bool refused = false;
    {
        desktop::FilePreferenceStore store(folder, [&refused](const std::string&) { refused = true; });
        if (!refused && desktop::EncodePreferenceFile(store.Entries()) != bytes)
            std::abort();
    }
    fs::remove_all(folder);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    OpenStoreOn(bytes);
    if (size >= 4)
        OpenStoreOn(test_support::Reseal(bytes));
    return 0;
}
