// Guard: the failure text and the one log form (see Guard.h).
#include "engine/core/Guard.h"

#include "engine/core/Debug.h"

namespace engine {

std::string ExceptionText(std::exception_ptr error) noexcept {
    try {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) {
        }
        return "unknown exception";
    } catch (...) {
        return {};  // out of memory while copying the text: nothing better to say
    }
}

void LogFailure(std::string_view where, std::exception_ptr error) noexcept {
    if (!error) return;
    try {
        std::string line(where);
        line += ": ";
        line += ExceptionText(error);
        Debug::LogException(line);
    } catch (...) {
        // Logging itself failed (a log callback threw, or memory ran out): the frame still goes on.
    }
}

}  // namespace engine
