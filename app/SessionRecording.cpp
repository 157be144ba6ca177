/*
 * Collects a session frame by frame and turns it into script text. BeforeFrame and Note append
 * events to the pending frame, next_, and AfterFrame gives it its length and moves it to frames_,
 * so each frame needs BeforeFrame first and AfterFrame last. Script reads finished frames only and
 * changes nothing, so it can be called again while the session goes on. It folds a press and its
 * release into one short line and runs of equally long frames into one count.
 */
#include "app/SessionRecording.h"

#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>

#include "app/LocalTimeText.h"
#include "engine/Time.h"

namespace app {

namespace {

using Kind = engine::Input::PointerEvent::Kind;

// Without a precision, to_chars gives the shortest text that reads back as the same value of type
// T. The type matters: 0.1f gives "0.1", but widened to double first it would give
// "0.10000000149011612".
template <class T> std::string ShortestText(T value) {
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof(buffer), value).ptr);
}

// The type word comes before the value, so a string "1", the number 1 and the flag true stay apart
// in the script. Strings are quoted even when they are plain words.
std::string PrefLine(const std::string& key, const platform::PreferenceValue& value) {
    const std::string name = ScriptWord(key);
    if (const auto* number = std::get_if<int32_t>(&value))
        return "prefs " + name + " int " + std::to_string(*number);
    if (const auto* flag = std::get_if<bool>(&value))
        return "prefs " + name + " bool " + (*flag ? "true" : "false");
    return "prefs " + name + " string " + nlohmann::json(std::get<std::string>(value)).dump();
}

} // namespace

std::string NumberText(double value) {
    return ShortestText(value);
}

std::string NumberText(float value) {
    return ShortestText(value);
}

std::string ScriptWord(const std::string& text) {
    // An empty word would vanish from its line, a leading quote would look like the quoted form,
    // and a leading # starts a comment line. Further in, both characters are harmless: a#b stays
    // plain.
    bool plain = !text.empty() && text.front() != '"' && text.front() != '#';
    for (char c : text)
        plain = plain && c > ' ' && c != 0x7f && static_cast<unsigned char>(c) < 0x80;
    // "en-US" stays as it is, while "two words" is written with its quotes because of the space.
    return plain ? text : nlohmann::json(text).dump();
}

void SessionRecording::BeforeFrame(const engine::Input& input, int width, int height) {
    // The first frame sets both the starting size, which goes in the script's header, and the
    // current one. Later a change is noted ahead of the frame's input, so the replay resizes
    // before it handles pointers at the new size.
    if (frames_.empty()) {
        startWidth_ = width_ = width;
        startHeight_ = height_ = height;
    } else if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        Note("screen " + std::to_string(width) + " " + std::to_string(height));
    }
    // Pointer events go in before key events, whatever their order between the two queues, and
    // after lines already noted for this frame.
    for (const engine::Input::PointerEvent& pointer : input.QueuedPointerEvents())
        next_.events.push_back(Event{Event::Kind::Pointer, pointer, {}, {}});
    for (const engine::Input::KeyEvent& key : input.QueuedKeyEvents())
        next_.events.push_back(Event{Event::Kind::Key, {}, key, {}});
}

void SessionRecording::Note(std::string line) {
    next_.events.push_back(Event{Event::Kind::Line, {}, {}, std::move(line)});
}

void SessionRecording::AfterFrame(double realDelta) {
    next_.real = realDelta;
    frames_.push_back(std::move(next_));
    // A moved-from frame has no promised content, so it is reset; otherwise old events could show
    // up in the next frame.
    next_ = Frame{};
}

// A press in one frame released where it went down in the next, with nothing else of the pointer in
// either: the format's own `tap`, which the runner queues the same way.
bool SessionRecording::TapAt(size_t frame) const {
    // The last finished frame has no successor to hold the release, so a press there is written as
    // a plain pointer line.
    if (frame + 1 >= frames_.size())
        return false;
    auto pointers = [](const Frame& f) {
        std::vector<const engine::Input::PointerEvent*> found;
        for (const Event& event : f.events)
            if (event.kind == Event::Kind::Pointer)
                found.push_back(&event.pointer);
        return found;
    };
    const auto now = pointers(frames_[frame]), after = pointers(frames_[frame + 1]);
    // The tap line has no pointer id, so only pointer 0 qualifies. Positions are compared exactly:
    // a release even slightly off keeps the separate down and up lines.
    return now.size() == 1 && after.size() == 1 && now[0]->kind == Kind::Down && now[0]->id == 0 &&
           after[0]->kind == Kind::Up && after[0]->id == 0 && after[0]->x == now[0]->x &&
           after[0]->y == now[0]->y;
}

// The keyboard's counterpart of TapAt: one key goes down in this frame and the same key comes up
// in the next, with no other key event in either. Two keys pressed in one frame are therefore
// written as keyevent lines.
bool SessionRecording::KeyPressAt(size_t frame) const {
    if (frame + 1 >= frames_.size())
        return false;
    auto keys = [](const Frame& f) {
        std::vector<engine::Input::KeyEvent> found;
        for (const Event& event : f.events)
            if (event.kind == Event::Kind::Key)
                found.push_back(event.key);
        return found;
    };
    const auto now = keys(frames_[frame]), after = keys(frames_[frame + 1]);
    return now.size() == 1 && after.size() == 1 && now[0].down && !after[0].down &&
           now[0].key == after[0].key;
}

std::string SessionRecording::Script(const std::vector<std::string>& ending) const {
    std::string text;
    auto line = [&text](const std::string& l) {
        text += l;
        text += '\n';
    };
    line("# A window session recorded by tessarin --record; tessarin --script plays it back.");
    line("# The platform's keys are left out: the replay uses the data folder's.");
    line("seed " + std::to_string(start_.seed));
    line("version " + ScriptWord(start_.version));
    line("culture " + ScriptWord(start_.culture));
    line("screen " + std::to_string(startWidth_) + " " + std::to_string(startHeight_));
    for (const auto& [key, value] : start_.settings)
        line("setting " + ScriptWord(key) + " " + ScriptWord(value));
    for (const auto& [key, value] : start_.prefs)
        line(PrefLine(key, value));
    line("answers recorded");
    line("clock " + LocalTimeText(start_.clock));
    // The part of the start time below a second goes on a line of its own: a clock at 12.25 s
    // gives "wall 0.25". Since floor rounds down, the fraction is never negative, even for times
    // before the epoch.
    const auto fraction = start_.clock - std::chrono::floor<std::chrono::seconds>(start_.clock);
    if (fraction.count() > 0)
        line("wall " + NumberText(std::chrono::duration<double>(fraction).count()));
    line(start_.firstScreen == 0 ? "start" : "load " + std::to_string(start_.firstScreen));

    double frameTime = 1.0 / 60.0; // the runner's own until a dt says otherwise
    // Frames passed but not yet written. They have to be flushed before any line that applies to a
    // later frame.
    long long run = 0;
    auto flush = [&] {
        if (run > 0)
            line("frames " + std::to_string(run));
        run = 0;
    };
    // The launch frame's input reached nothing a script can give before its start.
    bool releaseTap = false, releaseKey = false;
    // Starting at 1 leaves out frame 0 whole, its length as well as its events.
    for (size_t i = 1; i < frames_.size(); ++i) {
        const Frame& frame = frames_[i];
        // Folds cannot overlap: after a tap at i, frame i + 1 holds only the release, so TapAt is
        // false there.
        const bool tap = TapAt(i), press = KeyPressAt(i);
        bool flushed = false;
        auto eventLine = [&](const std::string& l) {
            // The frames counted so far ran before this event, so they are written first; the
            // event then applies to the next frame the script runs.
            if (!flushed)
                flush();
            flushed = true;
            line(l);
        };
        for (const Event& event : frame.events) {
            switch (event.kind) {
            case Event::Kind::Pointer:
                // The tap line already stands for this release. TapAt made sure it is the frame's
                // only pointer event, so nothing else is lost.
                if (releaseTap)
                    break;
                if (tap)
                    eventLine("tap " + NumberText(event.pointer.x) + " " + NumberText(event.pointer.y));
                else
                    eventLine(std::string("pointer ") + (event.pointer.kind == Kind::Down ? "down " : "up ") +
                              std::to_string(event.pointer.id) + " " + NumberText(event.pointer.x) + " " +
                              NumberText(event.pointer.y));
                break;
            case Event::Kind::Key:
                if (releaseKey)
                    break;
                if (press)
                    eventLine(std::string("key ") + engine::KeyName(event.key.key));
                else
                    eventLine(std::string("keyevent ") + (event.key.down ? "down " : "up ") +
                              engine::KeyName(event.key.key));
                break;
            case Event::Kind::Line:
                eventLine(event.line);
                break;
            }
        }
        releaseTap = tap;
        releaseKey = press;
        // Such a frame gets its own line with its length and is not counted in run. frameTime
        // stays as it was: ten frames of 1/60 s, a stall and five more give "frames 10", the stall
        // and "frames 5", with no dt.
        if (frame.real > engine::Time::MaxGameDelta || frame.real <= 0) {
            flush();
            line("stall " + NumberText(frame.real));
            continue;
        }
        // The comparison is exact, so any change of length is recorded. Earlier frames are flushed
        // under the old length first: three frames of 1/60 s and two of 0.02 s give "frames 3",
        // "dt 0.02", "frames 2".
        if (frame.real != frameTime) {
            flush();
            line("dt " + NumberText(frame.real));
            frameTime = frame.real;
        }
        ++run;
    }
    // The last frames must be written before the ending lines, which describe the state after
    // them.
    flush();
    for (const std::string& l : ending)
        line(l);
    return text;
}

} // namespace app
