/*
 * Cuts one script line into words, JSON values and numbers, moving a single position from left to
 * right. Word and Value first call AtEnd, which skips blanks and catches a missing token; Extent
 * then finds where a quoted or bracketed token ends, and the JSON library parses it. Problems are
 * thrown as a ScriptError with the line number.
 */
#include "app/ScriptReader.h"

#include <charconv>
#include <cmath>

namespace app {

namespace {
// Counting the carriage return as a blank lets files with Windows line ends read the same.
bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}
} // namespace

void LineReader::SkipBlanks() {
    while (at_ < text_.size() && Blank(text_[at_]))
        ++at_;
}

// Moves past blanks even when it returns false, which leaves the position on the next token. A #
// starts a comment only there: a#b is one word.
bool LineReader::AtEnd() {
    SkipBlanks();
    return at_ >= text_.size() || text_[at_] == '#';
}

// Must be called with the position on a character, which a false AtEnd ensures. Returns the token
// as written, quotes included, and leaves the position just after it.
std::string_view LineReader::Extent() {
    size_t start = at_;
    char first = text_[at_];
    if (first == '"') {
        for (++at_; at_ < text_.size(); ++at_) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (text_[at_] == '\\')
                ++at_;
            else if (text_[at_] == '"')
                return text_.substr(start, ++at_ - start);
        }
        Fail("unterminated string");
    }
    if (first == '[' || first == '{') {
        int depth = 0;
        bool inString = false;
        for (; at_ < text_.size(); ++at_) {
            char c = text_[at_];
            if (inString) {
                if (c == '\\')
                    ++at_;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                // Depth counts both kinds of bracket together. In [1, {"a": "]"}] it goes 1, 2,
                // ignores the bracket inside the string, then 1 and 0, where the token ends. A
                // mismatched pair such as [} passes here and is refused by the JSON parser.
                ++depth;
            } else if ((c == ']' || c == '}') && --depth == 0) {
                return text_.substr(start, ++at_ - start);
            }
        }
        Fail("unterminated value");
    }
    while (at_ < text_.size() && !Blank(text_[at_]))
        ++at_;
    return text_.substr(start, at_ - start);
}

std::string LineReader::Word(const char* what) {
    if (AtEnd())
        Fail(std::string("missing ") + what);
    if (text_[at_] == '"') {
        std::string_view raw = Extent();
        try {
            return nlohmann::json::parse(raw).get<std::string>();
        } catch (const nlohmann::json::exception&) {
            Fail(std::string("malformed string for ") + what + ": " + std::string(raw));
        }
    }
    size_t start = at_;
    while (at_ < text_.size() && !Blank(text_[at_]))
        ++at_;
    return std::string(text_.substr(start, at_ - start));
}

nlohmann::json LineReader::Value(const char* what, std::string* written) {
    if (AtEnd())
        Fail(std::string("missing ") + what);
    std::string_view raw = Extent();
    // Stored before parsing, so the caller has the text even if the value is malformed.
    if (written)
        *written = std::string(raw);
    try {
        return nlohmann::json::parse(raw);
    } catch (const nlohmann::json::exception&) {
        Fail(std::string("malformed ") + what + ": " + std::string(raw));
    }
}

double LineReader::Number(const char* what) {
    std::string word = Word(what);
    double v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // The whole word must be used up, so 12px fails. The finite test is needed because from_chars
    // also accepts inf and nan.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v))
        Fail(std::string(what) + " must be a number, not '" + word + "'");
    return v;
}

long long LineReader::Integer(const char* what) {
    std::string word = Word(what);
    long long v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // 1.5 stops at the dot and fails, and a number too large for long long sets ec.
    if (ec != std::errc() || end != word.data() + word.size())
        Fail(std::string(what) + " must be a whole number, not '" + word + "'");
    return v;
}

void LineReader::End() {
    if (!AtEnd())
        Fail("unexpected '" + std::string(Extent()) + "'");
}

} // namespace app
