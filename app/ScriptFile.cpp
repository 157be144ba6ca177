/*
 * Reads a script file whole, up to a size limit, and returns either its text or a one-line
 * problem.
 */
#include "app/ScriptFile.h"

#include "platform/OutsideFile.h"

namespace app {

namespace {
// 16 shifted left by 20 is 16,777,216 bytes.
constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;
}

ScriptText ReadScriptFile(const std::filesystem::path& file) {
    platform::OutsideFile read = platform::ReadOutsideFile(file, kMaxScriptBytes);
    if (read.outcome != platform::OutsideFile::Outcome::Read)
        return {std::nullopt, "script error: cannot read " + read.reason};
    return {std::move(read.bytes), {}};
}

} // namespace app
