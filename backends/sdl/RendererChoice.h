#pragma once
#include <SDL2/SDL_render.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sdl {

// The setting render.driver: "auto" picks the GPU where there really is one.
enum class RenderDriver { Auto, Software, Accelerated };
std::optional<RenderDriver> ParseRenderDriver(std::string_view text);

// What the automatic choice looks at. On a machine without a GPU, SDL's default OpenGL renderer runs
// on Mesa's software rasteriser and costs several times the CPU and memory of SDL's own software
// renderer, so "accelerated" only counts when real hardware is behind it.
struct MachineFacts {
    std::string videoDriver;        // SDL's current video driver
    bool softwareGlForced = false;  // LIBGL_ALWAYS_SOFTWARE
    bool acceleratedDriver = false; // SDL offers an accelerated render driver
    bool gpuDevice = false;         // a GPU device node exists (/dev/dri, /dev/nvidiactl)
};

// Whether a GL renderer name is a software rasteriser (llvmpipe, softpipe, swrast).
bool IsSoftwareGl(std::string_view glRenderer);

// The automatic choice; glRenderer asks the GL driver for its name (costly, so asked last) and gives
// none when no GL context opens. reason says why, for the log.
bool PreferSoftware(const MachineFacts& facts, const std::function<std::optional<std::string>()>& glRenderer,
                    std::string& reason);

struct WindowRenderer {
    SDL_Renderer* renderer = nullptr;
    bool vsync = false;
    std::string name;   // SDL's render driver name
    std::string reason; // why this one
};

// Creates the window's renderer as asked; an accelerated one that fails falls back to software. Null
// renderer when none can be made (reason says why).
WindowRenderer CreateWindowRenderer(SDL_Window* window, RenderDriver wanted);

} // namespace sdl
