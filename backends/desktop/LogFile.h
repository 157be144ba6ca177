#pragma once
// The log lines of a game in a window, kept on disk for when something went wrong: FileName in the
// state folder. Opening it moves the previous run's file aside as FileName.1, so one run back is kept;
// a file that reaches MaxBytes is moved aside the same way and begun afresh, so the two stay bounded.
#include <filesystem>
#include <string>
#include <string_view>

namespace desktop {

// $XDG_STATE_HOME/tessarin, by default ~/.local/state/tessarin.
std::filesystem::path DefaultStateFolder();

class LogFile {
public:
    static constexpr const char* FileName = "tessarin.log";
    static constexpr long long MaxBytes = 1 << 20;

    // A file that cannot be opened leaves the log unkept; Problem() says why.
    explicit LogFile(std::filesystem::path folder);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // One line; its newline is added.
    void Write(std::string_view line);

    const std::string& Problem() const { return problem_; }
    const std::filesystem::path& Path() const { return path_; }

private:
    void Begin(); // moves the present file aside and opens a new one

    std::filesystem::path path_;
    int fd_ = -1;
    long long bytes_ = 0;
    std::string problem_;
};

} // namespace desktop
