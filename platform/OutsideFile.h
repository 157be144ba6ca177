#pragma once
// Files that come from outside the game (settings, scripts, layouts, records) are read whole, so each
// read has a size limit and takes only a regular file: a link to /dev/zero, a folder or a pipe would
// otherwise grow without end, fail late or block.
#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

struct OutsideFile {
    enum class Outcome { Read, Missing, Refused };
    Outcome outcome = Outcome::Missing;
    std::string bytes;  // the whole file when it was read
    std::string reason; // why it was refused, as one line starting with the file's name
};

// Reads `file` whole when it is a regular file of at most `maxBytes` bytes. A file that does not exist
// is Missing (many callers start afresh then); everything else that cannot be read is Refused.
OutsideFile ReadOutsideFile(const std::filesystem::path& file, std::size_t maxBytes);

// "64 MB", "1 KB", "300 bytes": a limit in words for messages.
std::string SizeInWords(std::size_t bytes);

} // namespace platform
