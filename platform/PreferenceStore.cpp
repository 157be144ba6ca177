/*
 * Keeps all values in one ordered map, where a key has a single value of a single type at a time.
 * The getters read through Find and the setters write through Put.
 */
#include "platform/PreferenceStore.h"

namespace platform {

namespace {
// Null for a missing key and also for a value of another type, so a key stored with SetInt makes
// GetBool return its fallback.
template <class T> const T* Find(const PreferenceEntries& values, std::string_view key) {
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}
void Put(PreferenceEntries& values, std::string_view key, PreferenceValue value) {
    auto it = values.find(key);
    // An existing key takes the new value together with its type; nothing of the old one stays.
    if (it == values.end())
        values.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
}
} // namespace

bool PreferenceMap::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

int32_t PreferenceMap::GetInt(std::string_view key, int32_t fallback) const {
    const int32_t* v = Find<int32_t>(values_, key);
    return v ? *v : fallback;
}

std::string PreferenceMap::GetString(std::string_view key, std::string_view fallback) const {
    const std::string* v = Find<std::string>(values_, key);
    return v ? *v : std::string(fallback);
}

bool PreferenceMap::GetBool(std::string_view key, bool fallback) const {
    const bool* v = Find<bool>(values_, key);
    return v ? *v : fallback;
}

void PreferenceMap::SetInt(std::string_view key, int32_t value) {
    Put(values_, key, value);
}
void PreferenceMap::SetString(std::string_view key, std::string_view value) {
    // Copied into a string of its own, as the map outlives the caller's view.
    Put(values_, key, std::string(value));
}
void PreferenceMap::SetBool(std::string_view key, bool value) {
    Put(values_, key, value);
}

void PreferenceMap::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end())
        values_.erase(it);
}

} // namespace platform
