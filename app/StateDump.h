#pragma once
// The game's state as JSON, the shape the scenario runner's `dump` and `expect` read (see the scenario
// format's "The state"), and writing values back at a path for `set`.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/JsonNumber.h"

namespace engine {
class ClassInfo;
class GameObject;
class Registry;
} // namespace engine

namespace app {

using engine::DoubleJson;
using engine::FloatJson;

// {"name", "active", "x", "y", "children", ...components merged in}.
nlohmann::json DumpObject(const engine::GameObject& object);
// A class's member of the dump: class-wide fields, plus the instance's with one live instance, or
// "instances" with several. Null when the class has neither class-wide fields nor a live instance.
nlohmann::json DumpClass(const engine::ClassInfo& info);

// Writes VALUE at a path below a class (its fields, and through references objects' active, x, y,
// fill, text, interactable, picture, and behaviours' plain fields). Throws std::runtime_error with the
// reason when the path leads nowhere or the value has the wrong type.
void SetAtPath(const engine::ClassInfo& info, const std::vector<std::string>& path,
               const nlohmann::json& value);

std::vector<std::string> SplitPath(std::string_view path);
// The value at a path below a JSON value: members by name, elements by index, and `length`; null
// where the path leads nowhere.
nlohmann::json Navigate(const nlohmann::json& root, const std::vector<std::string>& path, size_t from);

} // namespace app
