#pragma once
// Replacing a whole file so that a crash at any instant leaves its old content or its new, never a mix.
#include <filesystem>
#include <string>
#include <string_view>

namespace desktop {

struct ReplaceResult {
    bool replaced = false; // the file holds the new bytes
    // Why the file keeps its old content; or, when replaced, why the new content may not survive a power
    // loss (the folder could not be synced). Empty when everything went well.
    std::string problem;
};

// Writes the bytes to a new file with a unique name beside `file`, fsyncs it, renames it over `file` and
// fsyncs the folder. The unique name lets several processes write at once without one truncating another's
// half-written file. On any failure before the rename the new file is removed and `file` is untouched.
ReplaceResult ReplaceFileDurably(const std::filesystem::path& file, std::string_view bytes);

} // namespace desktop
