#pragma once
#include <optional>
#include <string>

namespace sdl {

// SDL's X11 driver opens Xlib's input method as its video starts, and Xlib's own method then reads the
// locale's whole compose table (thousands of sequences: about 10 ms, half of SDL's video start here)
// to compose typed text. The game reads keys, never typed text, so while one of these lives Xlib is
// pointed at an empty table; the variable is put back as it was when it goes, so the programs the game
// opens (a browser for a link) compose as before. The environment may only be changed while no other
// thread runs, as at SDL's start.
class EmptyComposeTable {
public:
    EmptyComposeTable();
    ~EmptyComposeTable();
    EmptyComposeTable(const EmptyComposeTable&) = delete;
    EmptyComposeTable& operator=(const EmptyComposeTable&) = delete;

private:
    std::optional<std::string> saved_;
};

} // namespace sdl
