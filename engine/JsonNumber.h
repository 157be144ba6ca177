#pragma once
// Numbers as the state shows them: the shortest decimal that reads back as the same value, so a 32-bit
// float 0.1f is 0.1, and whole values as integers.
#include <nlohmann/json.hpp>

namespace engine {

nlohmann::json FloatJson(float value);
nlohmann::json DoubleJson(double value);

} // namespace engine
