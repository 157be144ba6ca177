#include "tests/support/X11Messages.h"

#include <SDL2/SDL_syswm.h>

#include <optional>

namespace test_support {

namespace {

constexpr const char* kMessageType = "TESSARIN_TEST_MESSAGE";

std::optional<Window> X11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    return info.info.x11.window;
}

} // namespace

bool SendClientMessage(SDL_Window* window, long value) {
    const std::optional<Window> target = X11Window(window);
    if (!target)
        return false;
    Display* other = XOpenDisplay(nullptr);
    if (!other)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = *target;
    event.xclient.message_type = XInternAtom(other, kMessageType, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = value;
    const bool sent = XSendEvent(other, *target, False, NoEventMask, &event) != 0;
    XSync(other, False);
    XCloseDisplay(other);
    return sent;
}

bool SendKeyPress(SDL_Window* window, const char* keysymName) {
    const std::optional<Window> target = X11Window(window);
    if (!target)
        return false;
    Display* other = XOpenDisplay(nullptr);
    if (!other)
        return false;
    const KeyCode code = XKeysymToKeycode(other, XStringToKeysym(keysymName));
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.window = *target;
    event.xkey.root = DefaultRootWindow(other);
    event.xkey.keycode = code;
    event.xkey.same_screen = True;
    const bool sent = code != 0 && XSendEvent(other, *target, False, KeyPressMask, &event) != 0;
    XSync(other, False);
    XCloseDisplay(other);
    return sent;
}

bool IsClientMessage(const SDL_Event& event, long value) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    return x.type == ClientMessage && x.xclient.data.l[0] == value &&
           x.xclient.message_type == XInternAtom(x.xclient.display, kMessageType, True);
}

} // namespace test_support
