#pragma once
// Builds screens and templates from their layout data (the format is in config/LAYOUT.md).
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {
class Engine;
class GameObject;
} // namespace engine

namespace config {

// Bad layout data, as one line: "FILE: object 'PATH' field 'NAME': PROBLEM".
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScreenLoader {
public:
    // Reads every screen file and the templates of a data folder; throws LayoutError.
    explicit ScreenLoader(std::filesystem::path dataDir);

    void AddScreen(int number, const std::string& fileName);
    // Creates the screen's objects, binds their fields, wakes them in layout order.
    void BuildScreen(engine::Engine& engine, int number) const;
    engine::GameObject* BuildTemplate(engine::Engine& engine, std::string_view name) const;
    // Builds every screen and template once without waking anything, and destroys it again, so that
    // bad layout data stops the start of the game rather than a later screen change.
    void CheckAll(engine::Engine& engine) const;
    bool HasScreen(int number) const { return screens_.contains(number); }

private:
    struct Source {
        std::string file;
        nlohmann::json json;
    };
    std::filesystem::path dataDir_;
    std::map<int, Source> screens_;
    Source templates_;
};

} // namespace config
