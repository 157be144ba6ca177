/*
 * Loads settings from a JSON defaults file and lays overrides over them, from a further file or
 * from text. LoadDefaults has to come first: the keys it reads are the only ones the later steps
 * accept, and the type of the stored value decides what may replace it. MergeFile passes JSON
 * values through SetValue, while SetAssignment splits its text and hands it to Set, which converts
 * it. Numbers go through CheckRange on each of these paths, and a refused value ends in a
 * SettingsError.
 */
#include "config/Settings.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "config/SettingRanges.h"
#include "platform/OutsideFile.h"

namespace config {

namespace {
// Far more than any settings file needs; the limit only keeps a wrong file from filling memory.
constexpr std::size_t kMaxSettingsBytes = std::size_t{1} << 20;

// None when the file does not exist.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file) {
    platform::OutsideFile read = platform::ReadOutsideFile(file, kMaxSettingsBytes);
    // A missing file is left for the caller to judge: LoadDefaults throws, MergeFile carries on.
    if (read.outcome == platform::OutsideFile::Outcome::Missing)
        return std::nullopt;
    if (read.outcome == platform::OutsideFile::Outcome::Refused)
        throw SettingsError(read.reason);
    try {
        auto json = nlohmann::json::parse(read.bytes);
        // The SettingsError thrown here is not a JSON exception, so it passes the catch below
        // unchanged.
        if (!json.is_object())
            throw SettingsError(file.string() + ": expected a JSON object of settings");
        return json;
    } catch (const nlohmann::json::exception& e) { // a syntax error, or a number out of range
        throw SettingsError(file.string() + ": not valid JSON (" + e.what() + ")");
    }
}

// Meant for stored values: LoadDefaults lets in text, booleans and numbers alone, so what is left
// at the end is a number.
const char* TypeName(const nlohmann::json& v) {
    if (v.is_string())
        return "text";
    if (v.is_boolean())
        return "true or false";
    return "a number";
}

void CheckRange(std::string_view key, double value, std::string_view source) {
    auto range = RangeOf(key);
    // Negated so that NaN, which fails both comparisons, is refused too. For engine.fixedStep,
    // 0.001 and 1 pass and 0 throws. Keys without a range take any number.
    if (range && !(value >= range->low && value <= range->high))
        throw SettingsError(std::string(source) + (source.empty() ? "" : ": ") + "setting '" +
                            std::string(key) + "' must be " + std::string(range->words));
}
} // namespace

Settings Settings::LoadDefaults(const std::filesystem::path& file) {
    Settings s;
    std::optional<nlohmann::json> values = ReadJsonFile(file);
    if (!values)
        throw SettingsError(file.string() + ": cannot be read (no such file)");
    s.values_ = std::move(*values);
    for (auto& [key, value] : s.values_.items()) {
        if (!value.is_string() && !value.is_boolean() && !value.is_number())
            throw SettingsError(file.string() + ": setting '" + key +
                                "' must be text, a number or true/false");
        if (value.is_number())
            CheckRange(key, value.get<double>(), file.string());
    }
    return s;
}

void Settings::MergeFile(const std::filesystem::path& file) {
    std::optional<nlohmann::json> overrides = ReadJsonFile(file);
    if (!overrides)
        return;
    // Overrides go in one at a time, so when one is refused those before it stay applied.
    for (auto& [key, value] : overrides->items())
        SetValue(key, value, file.string());
}

void Settings::SetValue(std::string_view key, const nlohmann::json& value, std::string_view source) {
    auto it = values_.find(key);
    if (it == values_.end())
        throw SettingsError(std::string(source) + ": unknown setting '" + std::string(key) + "'");
    // An integer may replace a fraction and the reverse, as both count as numbers. Null, arrays
    // and objects fit nothing and are refused.
    bool fits = (it->is_string() && value.is_string()) || (it->is_boolean() && value.is_boolean()) ||
                (it->is_number() && value.is_number());
    if (!fits)
        throw SettingsError(std::string(source) + ": setting '" + std::string(key) + "' takes " +
                            TypeName(*it));
    if (value.is_number())
        CheckRange(key, value.get<double>(), source);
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
        // The whole text has to be used up: "0.5s" stops at the s and is refused, as is empty
        // text.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        // nan and inf spell numbers to from_chars, but no setting means them.
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
            throw SettingsError("setting '" + std::string(key) + "' takes a number");
        CheckRange(key, number, "");
        *it = number;
    }
}

void Settings::SetAssignment(std::string_view assignment) {
    // Splits at the first '=', so the value may hold more of them: "a=b=c" sets a to "b=c".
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

// Values that are not text come back as their JSON spelling, such as "true".
std::string Settings::GetString(std::string_view key) const {
    const auto& v = At(key);
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// An unknown key throws in At, but a known key of another type reads as 0.
double Settings::GetNumber(std::string_view key) const {
    const auto& v = At(key);
    return v.is_number() ? v.get<double>() : 0;
}

bool Settings::GetBool(std::string_view key) const {
    const auto& v = At(key);
    return v.is_boolean() && v.get<bool>();
}

} // namespace config
