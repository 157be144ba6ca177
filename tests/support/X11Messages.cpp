/*
 * Plays a second X client that sends events to an SDL window, and recognises the message when SDL
 * hands it back. Both senders go through SendFromAnotherClient, which finds the X11 window, opens
 * a connection, lets a callback fill in the event, sends it and syncs. The private message type is
 * what ties SendClientMessage to IsClientMessage. SDL leaves window-system events off by default,
 * so they must be enabled before a message can be seen.
 */
#include "tests/support/X11Messages.h"

#include <SDL2/SDL_syswm.h>

#include <functional>
#include <optional>

namespace test_support {

namespace {

constexpr const char* kMessageType = "TESSARIN_TEST_MESSAGE";

std::optional<Window> X11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // SDL reads the version set above to learn which struct layout the caller was built with, so
    // it must be filled in first.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    return info.info.x11.window;
}

// Sends the event `fill` makes (false: none) to the window over a connection of its own, and waits until
// the server has handled it.
bool SendFromAnotherClient(SDL_Window* window, long mask,
                           const std::function<bool(Display*, Window, XEvent&)>& fill) {
    const std::optional<Window> target = X11Window(window);
    if (!target)
        return false;
    Display* other = XOpenDisplay(nullptr);
    if (!other)
        return false;
    XEvent event{};
    // When fill returns false nothing is sent, but the connection below is still synced and
    // closed.
    const bool sent = fill(other, *target, event) && XSendEvent(other, *target, False, mask, &event) != 0;
    XSync(other, False);
    XCloseDisplay(other);
    return sent;
}

} // namespace

bool SendClientMessage(SDL_Window* window, long value) {
    // With an empty mask the X server delivers the event to the client that created the window,
    // whatever events it selected.
    return SendFromAnotherClient(window, NoEventMask, [&](Display* other, Window target, XEvent& event) {
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = XInternAtom(other, kMessageType, False);
        event.xclient.format = 32;
        // Format 32 carries 32 bits per item, so a wider value would not compare equal on arrival.
        event.xclient.data.l[0] = value;
        return true;
    });
}

bool SendKeyPress(SDL_Window* window, const char* keysymName) {
    return SendFromAnotherClient(window, KeyPressMask, [&](Display* other, Window target, XEvent& event) {
        const KeyCode code = XKeysymToKeycode(other, XStringToKeysym(keysymName));
        event.xkey.type = KeyPress;
        event.xkey.window = target;
        event.xkey.root = DefaultRootWindow(other);
        event.xkey.keycode = code;
        event.xkey.same_screen = True;
        // Xlib gives keycode 0 for a keysym that no key produces, and an unknown name ends up
        // there too.
        return code != 0;
    });
}

bool IsClientMessage(const SDL_Event& event, long value) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    // The subsystem check above must come first, as it tells which member of the message union is
    // valid.
    const XEvent& x = event.syswm.msg->msg.x11.event;
    return x.type == ClientMessage && x.xclient.data.l[0] == value &&
           x.xclient.message_type == XInternAtom(x.xclient.display, kMessageType, True);
}

} // namespace test_support
