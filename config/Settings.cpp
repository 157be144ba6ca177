#include "config/Settings.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace config {

namespace {
nlohmann::json ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw SettingsError(file.string() + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    try {
        auto json = nlohmann::json::parse(text.str());
        if (!json.is_object())
            throw SettingsError(file.string() + ": expected a JSON object of settings");
        return json;
    } catch (const nlohmann::json::exception& e) { // a syntax error, or a number out of range
        throw SettingsError(file.string() + ": not valid JSON (" + e.what() + ")");
    }
}

const char* TypeName(const nlohmann::json& v) {
    if (v.is_string())
        return "text";
    if (v.is_boolean())
        return "true or false";
    return "a number";
}
} // namespace

Settings Settings::LoadDefaults(const std::filesystem::path& file) {
    Settings s;
    s.values_ = ReadJsonFile(file);
    for (auto& [key, value] : s.values_.items())
        if (!value.is_string() && !value.is_boolean() && !value.is_number())
            throw SettingsError(file.string() + ": setting '" + key +
                                "' must be text, a number or true/false");
    return s;
}

void Settings::MergeFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return;
    nlohmann::json overrides = ReadJsonFile(file);
    for (auto& [key, value] : overrides.items())
        SetValue(key, value, file.string());
}

void Settings::SetValue(std::string_view key, const nlohmann::json& value, std::string_view source) {
    auto it = values_.find(key);
    if (it == values_.end())
        throw SettingsError(std::string(source) + ": unknown setting '" + std::string(key) + "'");
    bool fits = (it->is_string() && value.is_string()) || (it->is_boolean() && value.is_boolean()) ||
                (it->is_number() && value.is_number());
    if (!fits)
        throw SettingsError(std::string(source) + ": setting '" + std::string(key) + "' takes " +
                            TypeName(*it));
    *it = value;
}

void Settings::Set(std::string_view key, std::string_view text) {
    auto it = values_.find(key);
    if (it == values_.end())
        throw SettingsError("unknown setting '" + std::string(key) + "'");
    if (it->is_string()) {
        *it = std::string(text);
    } else if (it->is_boolean()) {
        if (text != "true" && text != "false")
            throw SettingsError("setting '" + std::string(key) + "' takes true or false");
        *it = text == "true";
    } else {
        double number = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (ec != std::errc() || end != text.data() + text.size())
            throw SettingsError("setting '" + std::string(key) + "' takes a number");
        *it = number;
    }
}

void Settings::SetAssignment(std::string_view assignment) {
    auto eq = assignment.find('=');
    if (eq == std::string_view::npos || eq == 0)
        throw SettingsError("a setting is given as KEY=VALUE, not '" + std::string(assignment.substr(0, eq)) +
                            "'");
    Set(assignment.substr(0, eq), assignment.substr(eq + 1));
}

const nlohmann::json& Settings::At(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end())
        throw SettingsError("unknown setting '" + std::string(key) + "'");
    return *it;
}

std::string Settings::GetString(std::string_view key) const {
    const auto& v = At(key);
    return v.is_string() ? v.get<std::string>() : v.dump();
}

double Settings::GetNumber(std::string_view key) const {
    const auto& v = At(key);
    return v.is_number() ? v.get<double>() : 0;
}

bool Settings::GetBool(std::string_view key) const {
    const auto& v = At(key);
    return v.is_boolean() && v.get<bool>();
}

} // namespace config
