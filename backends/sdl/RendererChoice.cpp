/*
 * Picks and makes the SDL renderer for a window. A setting of software or accelerated is followed
 * without looking at the machine; for auto the facts are gathered and weighed first, with the
 * OpenGL probe run only when none of them settles it. An accelerated renderer that cannot be made
 * gives way to the software one, and each failure is added to the reason.
 */
#include "backends/sdl/RendererChoice.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace sdl {

namespace {

bool GpuDeviceNodePresent() {
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidiactl", ec))
        return true;
    // With the error code, a /dev/dri that cannot be opened gives an empty range instead of an
    // exception, and the answer is then false.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        std::string name = entry.path().filename().string();
        // Names such as card0 or renderD128 count; other entries, such as the by-path folder, do
        // not.
        if (name.starts_with("card") || name.starts_with("renderD"))
            return true;
    }
    return false;
}

bool AcceleratedDriverOffered() {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) &&
            std::string_view(info.name) != "software")
            return true;
    }
    return false;
}

MachineFacts GatherFacts() {
    MachineFacts facts;
    const char* video = SDL_GetCurrentVideoDriver();
    // SDL gives null while no video driver is running; the empty string then matches neither of
    // the names PreferSoftware looks for.
    facts.videoDriver = video ? video : "";
    const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    // Unset, empty and "0" count as not forced; any other value, even "false", counts as forced.
    facts.softwareGlForced = forced && *forced && std::string_view(forced) != "0";
    facts.acceleratedDriver = AcceleratedDriverOffered();
    facts.gpuDevice = GpuDeviceNodePresent();
    return facts;
}

// Opens a GL context on a hidden window just long enough to read the driver's name.
std::optional<std::string> ProbeGlRenderer() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe)
        return std::nullopt;
    std::optional<std::string> name;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        using GetString = const GLubyte*(APIENTRY*)(GLenum);
        // Looked up through SDL at run time, so this code needs no direct link to a GL library.
        // The context just created is already current, which glGetString needs.
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        // The text belongs to the driver, so it is copied into the string before the context goes.
        if (const GLubyte* text = getString ? getString(GL_RENDERER) : nullptr)
            name = reinterpret_cast<const char*>(text);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return name;
}

int SoftwareDriverIndex() {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string_view(info.name) == "software")
            return i;
    }
    // SDL_CreateRenderer takes -1 as the first driver that supports the flags asked for, so the
    // software flag still steers the choice.
    return -1;
}

} // namespace

std::optional<RenderDriver> ParseRenderDriver(std::string_view text) {
    if (text == "auto")
        return RenderDriver::Auto;
    if (text == "software")
        return RenderDriver::Software;
    if (text == "accelerated")
        return RenderDriver::Accelerated;
    return std::nullopt;
}

// The match is on any part of the name in any case, so "Gallium on LLVMpipe" counts too. The cast
// to unsigned char matters, as tolower is undefined for negative values.
bool IsSoftwareGl(std::string_view glRenderer) {
    std::string lower(glRenderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(name) != std::string::npos)
            return true;
    return false;
}

// The first test that holds decides, and reason is set on every path. The probe runs only after
// the four cheap facts have passed.
bool PreferSoftware(const MachineFacts& facts, const std::function<std::optional<std::string>()>& glRenderer,
                    std::string& reason) {
    if (facts.videoDriver == "dummy" || facts.videoDriver == "offscreen") {
        reason = "no display hardware (" + facts.videoDriver + " video driver)";
        return true;
    }
    if (facts.softwareGlForced) {
        reason = "LIBGL_ALWAYS_SOFTWARE is set";
        return true;
    }
    if (!facts.acceleratedDriver) {
        reason = "no accelerated render driver";
        return true;
    }
    if (!facts.gpuDevice) {
        reason = "no GPU device";
        return true;
    }
    std::optional<std::string> name = glRenderer();
    // No name is not taken as a sign of software: the accelerated renderer is still tried, and
    // CreateWindowRenderer falls back if it fails.
    if (name && IsSoftwareGl(*name)) {
        reason = "OpenGL runs on a software rasteriser (" + *name + ")";
        return true;
    }
    reason = name ? "GPU (" + *name + ")" : "GPU device present";
    return false;
}

WindowRenderer CreateWindowRenderer(SDL_Window* window, RenderDriver wanted) {
    WindowRenderer result;
    bool software = wanted == RenderDriver::Software;
    if (wanted == RenderDriver::Software)
        result.reason = "render.driver is software";
    else if (wanted == RenderDriver::Accelerated)
        result.reason = "render.driver is accelerated";
    else
        software = PreferSoftware(GatherFacts(), ProbeGlRenderer, result.reason);

    if (!software) {
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
        result.renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!result.renderer) {
            // The error text is read at once, before the software attempt can replace it.
            result.reason += "; no accelerated renderer (" + std::string(SDL_GetError()) + ")";
            software = true;
        }
    }
    if (software) {
        // Else SDL would put the window's framebuffer on an OpenGL texture, the very cost avoided here.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        result.renderer = SDL_CreateRenderer(window, SoftwareDriverIndex(), SDL_RENDERER_SOFTWARE);
        if (!result.renderer) {
            result.reason += "; no software renderer (" + std::string(SDL_GetError()) + ")";
            // The caller gets a null renderer, an empty name and vsync false.
            return result;
        }
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(result.renderer, &info);
    result.name = info.name ? info.name : "";
    // Read back from the renderer made, since it may lack the vsync asked for, and the software
    // path does not ask for it.
    result.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return result;
}

} // namespace sdl
