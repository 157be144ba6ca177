#pragma once
// When the window asks SDL for gamepads. Left to itself, SDL looks for them at every event pump: the
// device monitors polled and the joystick drivers locked every frame, with no pad plugged in. Here
// the window updates them itself before it pumps the events: every frame while a pad is open, so its
// buttons come as soon as before, and a few times a second while none is, which is how soon a pad
// plugged in is noticed.
namespace sdl {

class GamepadPolling {
public:
    // Takes over the updates from SDL (its hint, for as long as this lives).
    GamepadPolling();
    ~GamepadPolling();
    GamepadPolling(const GamepadPolling&) = delete;
    GamepadPolling& operator=(const GamepadPolling&) = delete;

    // Before the frame's events are pumped; now: seconds on a steady clock.
    void BeforeEvents(double now, bool padOpen);

    // Whether an update is due, and if so it counts as done.
    bool Due(double now, bool padOpen);

    // How long a plugged pad may wait to be noticed while none is open.
    static constexpr double LookEvery = 0.25;

private:
    double lastLook_ = -1;
};

} // namespace sdl
