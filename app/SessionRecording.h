#pragma once
// A window session as a scenario script that `--script` plays back to the same state: how it began
// (seed, settings, preferences, wall clock, screen), then frame by frame the input the backend queued,
// the outside events and service answers that reached the game, and each frame's length. The lines it
// adds to the scenario format are documented in docs/recording.md.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/Input.h"
#include "platform/PreferenceStore.h"
#include "platform/WallClock.h"

namespace app {

struct RecordingStart {
    int32_t seed = 1;
    std::string version;
    std::string culture;
    int firstScreen = 0;
    // The settings that differ from the data folder's, as KEY and the text `setting` reads.
    std::vector<std::pair<std::string, std::string>> settings;
    platform::PreferenceEntries prefs;
    platform::WallClock::TimePoint clock;
};

class SessionRecording {
public:
    explicit SessionRecording(RecordingStart start) : start_(std::move(start)) {}

    // Before each frame: the game's screen size and the input queued for the frame.
    void BeforeFrame(const engine::Input& input, int width, int height);
    // The wall clock as the first frame begins.
    void SetClock(platform::WallClock::TimePoint clock) { start_.clock = clock; }
    // A script line for an event that reaches the game in the frame being run (an answer, a deep link,
    // a pause); between frames, in the next one.
    void Note(std::string line);
    // After each frame, with the real time it covered.
    void AfterFrame(double realDelta);

    long long Frames() const { return static_cast<long long>(frames_.size()); }
    // The script up to the last whole frame, ending with the given lines (the expects of its state).
    std::string Script(const std::vector<std::string>& ending) const;

private:
    struct Event {
        enum class Kind { Pointer, Key, Line } kind;
        engine::Input::PointerEvent pointer{};
        engine::Input::KeyEvent key{};
        std::string line;
    };
    struct Frame {
        double real = 0;
        std::vector<Event> events;
    };
    bool TapAt(size_t frame) const;
    bool KeyPressAt(size_t frame) const;

    RecordingStart start_;
    std::vector<Frame> frames_;
    Frame next_;
    int width_ = 0, height_ = 0;
    int startWidth_ = 0, startHeight_ = 0;
};

// Shortest text that reads back as the same number.
std::string NumberText(double value);
std::string NumberText(float value);
// A script word: the text as it stands when it is a plain word, else a quoted JSON string.
std::string ScriptWord(const std::string& text);

} // namespace app
