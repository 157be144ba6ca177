#pragma once
// A shared library the game opens when it first needs it, and its C calls looked up by name: how the
// HTTP client, the locale and the rasteriser load libcurl, ICU and SDL_image instead of binding them at
// exec.
#include <string>

namespace desktop {

class LibraryCalls {
public:
    // Opens the file with every symbol bound now, rather than lazily in a later call, and kept apart
    // from the game's own symbols.
    explicit LibraryCalls(const std::string& fileName);
    LibraryCalls(const LibraryCalls&) = delete;
    LibraryCalls& operator=(const LibraryCalls&) = delete;

    // Looks a call up; it stays null if the library is not open or lacks it.
    template <typename Call> void Resolve(Call& call, const char* symbol) {
        call = reinterpret_cast<Call>(Find(symbol));
    }

    // True when the library is open and had every call looked up; it then stays loaded for the rest of
    // the process, as the calls outlive this object. Otherwise it is closed again, and Failure says why:
    // "could not be loaded: …" or "lacks a call: …", in the loader's own words.
    bool Complete();
    const std::string& Failure() const { return failure_; }

private:
    void* Find(const char* symbol);

    void* handle_ = nullptr;
    std::string failure_;
};

} // namespace desktop
