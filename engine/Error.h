#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// What the engine and the game raise for a failed operation. The engine catches it (and anything else)
// at the boundary of every callback, logs it and goes on with the next one.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A script or a button passed an argument an operation cannot take.
class ArgumentError : public Error {
public:
    using Error::Error;
};

} // namespace engine
