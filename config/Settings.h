#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace config {

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Deployment settings: addresses, keys and ids of outside services, and the backends' options. The
// defaults file names every key with its type; the user's file and the command line override values.
// Values are never logged: some are keys.
class Settings {
public:
    // Reads the defaults file; throws SettingsError with one clear line when it is unreadable.
    static Settings LoadDefaults(const std::filesystem::path& file);
    // Applies a JSON object of overrides (the user's settings file); a missing file is no error.
    void MergeFile(const std::filesystem::path& file);
    // KEY=VALUE or key and text: the text is converted to the key's type. Unknown keys are an error.
    void Set(std::string_view key, std::string_view text);
    void SetAssignment(std::string_view assignment);

    bool Has(std::string_view key) const { return values_.contains(key); }
    std::string GetString(std::string_view key) const;
    double GetNumber(std::string_view key) const;
    bool GetBool(std::string_view key) const;
    const nlohmann::json& All() const { return values_; }

private:
    const nlohmann::json& At(std::string_view key) const;
    void SetValue(std::string_view key, const nlohmann::json& value, std::string_view source);
    nlohmann::json values_ = nlohmann::json::object();
};

} // namespace config
