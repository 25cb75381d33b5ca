// LogCapture: records, while it lives, every line written through the logging facade (formatted,
// through an appender of its own) and, when asked for, every line of the engine log (through the
// application's log callback), so a test can check what was logged. Lines are matched explicitly:
// by prefix (CountStartingWith) or anywhere in the line (CountContaining), in one of the two logs.
// Thread rule: either log may be written from any thread; the lines sit behind one lock that every
// read takes, and a line written after the capture is gone lands in state nobody reads.
// Does not remove or silence the other appenders, does not set log levels (it takes every level),
// and does not reset the log (test::ResetScope does). Header-only (see TempDir.h).
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "foundation/log/ILogAppender.h"
#include "foundation/log/Log.h"
#include "foundation/util/CompositeFormat.h"

namespace angler::test {

class LogCapture {
public:
    enum class From { System, Engine };     // the logging facade, or the engine log
    enum class Logs { System, SystemAndEngine };

    explicit LogCapture(Logs logs = Logs::System)
        : state_(std::make_shared<State>()), appender_(std::make_shared<Appender>(state_)) {
        Log::AddAppender(appender_);
        if (logs == Logs::SystemAndEngine) {
            engineId_ = engine::Application::AddLogMessageReceived(
                [state = state_](const std::string& m, const std::string&, engine::LogType) {
                    state->Add(From::Engine, m);
                });
        }
    }
    ~LogCapture() {
        if (engineId_) engine::Application::RemoveLogMessageReceived(engineId_);
        Log::RemoveAppender(appender_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines of one log, oldest first.
    std::vector<std::string> lines(From from = From::System) const {
        std::lock_guard lock(state_->mutex);
        std::vector<std::string> out;
        for (const auto& l : state_->lines)
            if (l.from == from) out.push_back(l.text);
        return out;
    }
    size_t Size(From from) const { return lines(from).size(); }
    bool Empty() const {
        std::lock_guard lock(state_->mutex);
        return state_->lines.empty();
    }
    size_t CountStartingWith(const std::string& prefix, From from = From::System) const {
        size_t n = 0;
        for (const auto& l : lines(from)) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    size_t CountContaining(const std::string& part, From from = From::System) const {
        size_t n = 0;
        for (const auto& l : lines(from)) n += l.find(part) != std::string::npos;
        return n;
    }
    bool Contains(const std::string& part, From from = From::System) const {
        return CountContaining(part, from) > 0;
    }
    void Clear() {
        std::lock_guard lock(state_->mutex);
        state_->lines.clear();
    }

private:
    struct Line {
        From from;
        std::string text;
    };
    struct State {
        void Add(From from, std::string text) {
            std::lock_guard lock(mutex);
            lines.push_back({from, std::move(text)});
        }
        mutable std::mutex mutex;
        std::vector<Line> lines;
    };
    struct Appender final : ILogAppender {
        explicit Appender(std::shared_ptr<State> s) : state(std::move(s)) {}
        bool IsExclude() const override { return false; }
        void SetIsExclude(bool) override {}
        void Write(LogMessageType, std::string_view format, std::span<const FormatArg> args) override {
            state->Add(From::System,
                       args.empty() ? std::string(format) : CompositeFormat::Format(format, args));
        }
        LogMessageType Level() const override { return LogMessageType::MSG_DEBUG; }
        void SetLevel(LogMessageType) override {}
        std::shared_ptr<State> state;
    };

    std::shared_ptr<State> state_;
    std::shared_ptr<Appender> appender_;
    int engineId_ = 0;
};

}  // namespace angler::test
