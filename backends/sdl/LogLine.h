#pragma once
#include <functional>
#include <string>

namespace sdl {

// Where the backend reports a problem, one line at a time (the engine's log once it exists).
using LogLine = std::function<void(const std::string&)>;

} // namespace sdl
