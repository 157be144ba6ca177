/*
 * Overrides one environment variable for the object's lifetime, then restores it.
 */
#include "backends/sdl/EmptyComposeTable.h"

#include <cstdlib>

namespace sdl {

namespace {

constexpr const char* kVariable = "XCOMPOSEFILE";

} // namespace

EmptyComposeTable::EmptyComposeTable() {
    // Copied before setenv runs, which may invalidate the pointer from getenv.
    if (const char* value = std::getenv(kVariable))
        saved_ = value;
    setenv(kVariable, "/dev/null", 1);
}

EmptyComposeTable::~EmptyComposeTable() {
    if (saved_)
        setenv(kVariable, saved_->c_str(), 1);
    else
        unsetenv(kVariable);
}

} // namespace sdl
