#include "tests/support/X11Messages.h"

#include <SDL2/SDL_syswm.h>

namespace test_support {

namespace {

constexpr const char* kMessageType = "TESSARIN_TEST_MESSAGE";

} // namespace

bool SendClientMessage(SDL_Window* window, long value) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* other = XOpenDisplay(nullptr);
    if (!other)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = info.info.x11.window;
    event.xclient.message_type = XInternAtom(other, kMessageType, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = value;
    const bool sent = XSendEvent(other, info.info.x11.window, False, NoEventMask, &event) != 0;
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
