#pragma once

namespace sdl {

// While it lives, ALSA's own error lines are silenced: on a machine without a sound card SDL's audio
// start makes ALSA print eight of them, and the audio backend says what happened in one line of its
// own. ALSA is reached the way SDL reaches it, loaded at run time; without it there is nothing to do.
class QuietAlsa {
public:
    QuietAlsa();
    ~QuietAlsa();
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    void* library_ = nullptr;
};

} // namespace sdl
