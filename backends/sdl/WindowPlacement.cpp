/*
 * Turns the window placement into text and back. Reading goes from a size-limited file read to a
 * line splitter and then to a range check of each value, and a failure on the way ends in the
 * defaults with at most one log line. Writing formats the same three keys and hands the text to a
 * durable replace. Nothing is kept here between calls.
 */
#include "backends/sdl/WindowPlacement.h"

#include "backends/desktop/DurableReplace.h"

#include <charconv>
#include <utility>

#include "platform/OutsideFile.h"

namespace sdl {

namespace {
// The whole text has to be one number: from_chars takes no leading space or plus sign, and the end
// check refuses a tail, so "540" gives 540 while "540px", "+540" and an empty value fail.
bool ReadInt(std::string_view text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool InRange(std::string_view value, int low, int high, int& number) {
    return ReadInt(value, number) && number >= low && number <= high;
}

// False for a damaged line; a line of a key this game does not write is skipped.
bool ReadLine(std::string_view line, WindowPlacement& placement) {
    // Splits at the first "=", so "width=5=4" has the value "5=4", which ReadInt refuses.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
    int number = 0;
    if (key == "width") {
        if (!InRange(value, WindowPlacement::MinWidth, WindowPlacement::MaxSide, number))
            return false;
        placement.width = number;
    } else if (key == "height") {
        if (!InRange(value, WindowPlacement::MinHeight, WindowPlacement::MaxSide, number))
            return false;
        placement.height = number;
    } else if (key == "fullscreen") {
        if (!InRange(value, 0, 1, number))
            return false;
        placement.fullscreen = number == 1;
    }
    return true;
}
} // namespace

WindowPlacement ParsePlacement(std::string_view text, std::string* problem) {
    WindowPlacement placement;
    for (int lineNumber = 1; !text.empty(); ++lineNumber) {
        auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // The last line may lack its newline; emptying the text then ends the loop.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        // Accepts files saved with Windows line ends.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (!ReadLine(line, placement)) {
            if (problem)
                *problem = "line " + std::to_string(lineNumber) + " is not one this game writes";
            // Values taken from earlier lines are dropped too: width=800 followed by a damaged
            // height gives 540 by 960.
            return {};
        }
    }
    return placement;
}

std::string FormatPlacement(const WindowPlacement& placement) {
    return "width=" + std::to_string(placement.width) + "\nheight=" + std::to_string(placement.height) +
           "\nfullscreen=" + (placement.fullscreen ? "1" : "0") + "\n";
}

WindowPlacement ReadPlacement(const std::filesystem::path& file, const LogLine& log) {
    // Three short lines; far more is no placement this game wrote.
    constexpr std::size_t kMaxBytes = std::size_t{64} << 10;
    platform::OutsideFile read = platform::ReadOutsideFile(file, kMaxBytes);
    if (read.outcome == platform::OutsideFile::Outcome::Refused && log)
        log("window: " + read.reason + "; the window opens at its default size");
    // A missing file, as on a first run, comes here without a log line.
    if (read.outcome != platform::OutsideFile::Outcome::Read)
        return {};
    std::string problem;
    const WindowPlacement placement = ParsePlacement(read.bytes, &problem);
    if (!problem.empty() && log)
        log("window: " + file.string() + ": " + problem + "; the window opens at its default size");
    return placement;
}

std::string WritePlacement(const std::filesystem::path& file, const WindowPlacement& placement) {
    desktop::ReplaceResult result = desktop::ReplaceFileDurably(file, FormatPlacement(placement));
    // A folder that could not be synced still holds the new size; losing it to a power cut costs nothing.
    return result.replaced ? std::string() : std::move(result.problem);
}

} // namespace sdl
