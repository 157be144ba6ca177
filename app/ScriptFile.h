#pragma once
// A scenario script named on the command line, read whole before it runs.
#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct ScriptText {
    std::optional<std::string> text;
    std::string problem; // one line, when there is no text
};

// Scripts are small; a file far beyond any script (or /dev/zero, a folder, a pipe) is refused.
ScriptText ReadScriptFile(const std::filesystem::path& file);

} // namespace app
