#pragma once

namespace sdl {

// SDL tries Wayland before X11, and with no Wayland session to reach (no runtime folder, no socket
// given) the Wayland client library prints a line of its own before SDL moves on. Unless a driver was
// asked for, SDL is told the other drivers then. Call before SDL's video starts.
void SkipUnreachableWayland();

} // namespace sdl
