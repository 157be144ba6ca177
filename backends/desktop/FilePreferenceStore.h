#pragma once
// The desktop preference store: the working copy lives in memory, Flush() makes it durable in one file.
#include "backends/desktop/FileLock.h"
#include "platform/PreferenceStore.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace desktop {

// $XDG_DATA_HOME/tessarin, or ~/.local/share/tessarin when XDG_DATA_HOME is unset or relative; created
// when missing (a failure to create it shows later, when the store opens the folder).
std::filesystem::path DefaultDataFolder();

// The bytes of preferences.dat: magic, format version, payload length, the entries in key order, and a
// CRC-32 over everything before it.
std::string EncodePreferenceFile(const platform::PreferenceEntries& entries);

struct DecodedPreferenceFile {
    std::optional<platform::PreferenceEntries> entries;
    std::string_view problem; // why the bytes were refused; empty when entries is set
};
// Accepts exactly the bytes EncodePreferenceFile gives and refuses anything else, so that a damaged
// file is recognised instead of half-read.
DecodedPreferenceFile DecodePreferenceFile(std::string_view bytes);

// preferences.dat in one folder, written by one running game at a time (flock on preferences.lock). A
// store that cannot own the file, because another game holds the lock or the file system refuses, works in
// memory only. Nothing here throws at the game: problems go to the log as one line each, naming paths and
// the system's error, never keys or values (values may be secrets).
class FilePreferenceStore : public platform::PreferenceMap {
public:
    using Log = std::function<void(const std::string&)>;

    // Reads the file; one that cannot be read is moved aside to preferences.dat.damaged-<UTC time> and
    // the store starts empty.
    FilePreferenceStore(std::filesystem::path folder, Log log);
    FilePreferenceStore(const FilePreferenceStore&) = delete;
    FilePreferenceStore& operator=(const FilePreferenceStore&) = delete;

    // Replaces the file atomically and durably when anything changed since the file was last written
    // or read: a crash at any moment leaves the old content or the new, and a failure keeps the old file.
    void Flush() override;

private:
    bool TakeLock();
    void Load();
    void MoveAside(std::string_view problem);
    bool Write(const std::string& bytes);
    void Report(const std::string& line) const;

    std::filesystem::path folder_;
    std::filesystem::path file_;
    Log log_;
    std::optional<FileLock> lock_;
    bool keepsChanges_ = false;
    platform::PreferenceEntries saved_; // what the file on disk holds
};

} // namespace desktop
