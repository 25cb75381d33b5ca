// LuaError: the C++ side of a failed Lua call. Carries the Lua error message and, when the failure
// came from a protected call, the Lua traceback taken where the error was raised.
// Does not log: whoever catches it decides whether the failure is reported or passed on.
#pragma once

#include <stdexcept>
#include <string>

namespace engine::lua {

class LuaError : public std::runtime_error {
public:
    LuaError(std::string message, std::string traceback = {})
        : std::runtime_error(message), message_(std::move(message)), traceback_(std::move(traceback)) {}

    const std::string& message() const { return message_; }
    const std::string& traceback() const { return traceback_; }
    // Message and traceback as one text, the form written to logs.
    std::string Describe() const { return traceback_.empty() ? message_ : message_ + "\n" + traceback_; }

private:
    std::string message_;
    std::string traceback_;
};

// Thrown by argument conversion inside host functions; turned into a Lua error at the C boundary.
class LuaArgError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine::lua
