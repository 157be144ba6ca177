#pragma once
// Reads the words and values of one line of a scenario file.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace app {

// A script the runner cannot read: the line and the reason.
class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const std::string& reason)
        : std::runtime_error("script error at line " + std::to_string(line) + ": " + reason), line_(line) {}
    int Line() const { return line_; }

private:
    int line_;
};

class LineReader {
public:
    LineReader(std::string_view text, int line) : text_(text), line_(line) {}

    // True when only blanks or a comment are left.
    bool AtEnd();
    // A bare word, or a double-quoted JSON string standing for the text it spells.
    std::string Word(const char* what);
    // One JSON value read where its token begins (arrays and objects may hold blanks). The text as
    // written is kept for messages.
    nlohmann::json Value(const char* what, std::string* written = nullptr);
    double Number(const char* what);
    long long Integer(const char* what);
    void End();
    [[noreturn]] void Fail(const std::string& reason) const { throw ScriptError(line_, reason); }
    int Line() const { return line_; }

private:
    void SkipBlanks();
    std::string_view Extent();
    std::string_view text_;
    size_t at_ = 0;
    int line_;
};

} // namespace app
