// Guard: the engine's one "catch, log, the frame goes on" boundary. Wherever the engine calls code
// it does not own (frame hooks, tween callbacks, scene builders and callbacks, main-thread actions,
// async-operation callbacks, routine predicates, escaped routine and task failures), an exception
// stops at the boundary and is logged once through Debug::LogException, always in the one form
// "<where>: <what>" (what is the exception's what(), or "unknown exception" for anything that is not
// a std::exception).
// Any thread (Debug's own rule applies: messages from other threads reach the console only).
// Does not retry, rethrow, record the failure anywhere else or decide what the caller does next;
// component hooks name their object and hook through their own log line (detail/PlayerState.h).
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

// The text a failure is logged with: what() of a std::exception, else "unknown exception".
std::string ExceptionText(std::exception_ptr error) noexcept;

// Logs `error` as "<where>: <what>" at Exception level. A null error logs nothing.
void LogFailure(std::string_view where, std::exception_ptr error) noexcept;

// Runs f(args...); whatever it throws is logged as LogFailure(where, ...) and goes no further.
// True when f returned normally.
template <class F, class... A>
bool Guarded(std::string_view where, F&& f, A&&... args) noexcept {
    try {
        std::forward<F>(f)(std::forward<A>(args)...);
        return true;
    } catch (...) {
        LogFailure(where, std::current_exception());
        return false;
    }
}

}  // namespace engine
