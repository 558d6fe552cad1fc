// The engine's exceptions: every error it raises carries a message written for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace vossik {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Settings the builder rejects.
class EArgumentException : public Exception {
public:
    using Exception::Exception;
};

// Arithmetic that would leave its range.
class EIntOverflow : public Exception {
public:
    EIntOverflow() : Exception("Integer overflow") {}
};

// A value outside the range of its target, or the writer's own range message.
class ERangeError : public Exception {
public:
    ERangeError() : Exception("Range check error") {}
    explicit ERangeError(const std::string& Message) : Exception(Message) {}
};

} // namespace vossik
