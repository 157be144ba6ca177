#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

// What the engine and the game raise for a failed operation. The engine catches it (and anything else)
// at the boundary of every callback, logs it and goes on with the next one.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A JSON value a field or an argument cannot take. `At()` is where inside the value (an element's index,
// "" for the value itself), so the caller can name the place precisely.
class ValueError : public Error {
public:
    explicit ValueError(const std::string& problem, std::string at = {})
        : Error(problem), at_(std::move(at)) {}
    const std::string& At() const { return at_; }
    // The same problem one step further out: inside the element or member named `step`.
    ValueError Inside(const std::string& step) const {
        return ValueError(what(), at_.empty() ? step : step + "." + at_);
    }

private:
    std::string at_;
};

// A script or a button passed an argument an operation cannot take.
class ArgumentError : public Error {
public:
    using Error::Error;
};

} // namespace engine
