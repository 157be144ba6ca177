#pragma once
// The persistent key-value store every game setting and the profile live in.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

using PreferenceValue = std::variant<int32_t, std::string, bool>;
using PreferenceEntries = std::map<std::string, PreferenceValue, std::less<>>;

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    // A missing key, or one that holds another type, reads as the fallback.
    virtual int32_t GetInt(std::string_view key, int32_t fallback) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view fallback) const = 0;
    virtual bool GetBool(std::string_view key, bool fallback) const = 0;

    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void SetBool(std::string_view key, bool value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;

    // Makes every change so far durable. The game calls it after each profile save, on pause and on quit.
    virtual void Flush() = 0;

    // Every key with its value, for inspection (the scenario dump, debugging).
    virtual const PreferenceEntries& Entries() const = 0;
};

// The store's values held in memory: the headless store as it is, and the desktop store's working copy.
class PreferenceMap : public PreferenceStore {
public:
    bool HasKey(std::string_view key) const override;
    int32_t GetInt(std::string_view key, int32_t fallback) const override;
    std::string GetString(std::string_view key, std::string_view fallback) const override;
    bool GetBool(std::string_view key, bool fallback) const override;
    void SetInt(std::string_view key, int32_t value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void SetBool(std::string_view key, bool value) override;
    void DeleteKey(std::string_view key) override;
    void Flush() override {}
    const PreferenceEntries& Entries() const override { return values_; }

protected:
    PreferenceEntries values_;
};

} // namespace platform
