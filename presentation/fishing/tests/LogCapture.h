// LogCapture: records, while alive, every line of the system log (through an appender of its own)
// and of the engine log (through the application's log callback), for the fishing tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "foundation/log/ILogAppender.h"
#include "foundation/log/Log.h"
#include "foundation/util/CompositeFormat.h"

namespace angler::test {

class LogCapture {
public:
    struct Line {
        bool system;  // the system log (else the engine log)
        std::string text;
    };

    LogCapture() : appender_(std::make_shared<Appender>(this)) {
        Log::AddAppender(appender_);
        id_ = engine::Application::AddLogMessageReceived(
            [this](const std::string& m, const std::string&, engine::LogType) { lines.push_back({false, m}); });
    }
    ~LogCapture() {
        engine::Application::RemoveLogMessageReceived(id_);
        Log::RemoveAppender(appender_);
        appender_->owner = nullptr;
    }
    int Count(const std::string& text, bool system) const {
        int n = 0;
        for (const auto& l : lines)
            if (l.system == system && l.text.find(text) != std::string::npos) ++n;
        return n;
    }
    bool System(const std::string& text) const { return Count(text, true) > 0; }
    bool Engine(const std::string& text) const { return Count(text, false) > 0; }
    size_t Size(bool system) const {
        size_t n = 0;
        for (const auto& l : lines) n += l.system == system;
        return n;
    }
    void clear() { lines.clear(); }

    std::vector<Line> lines;

private:
    struct Appender final : ILogAppender {
        explicit Appender(LogCapture* o) : owner(o) {}
        bool IsExclude() const override { return false; }
        void SetIsExclude(bool) override {}
        void Write(LogMessageType, std::string_view format, std::span<const FormatArg> args) override {
            if (!owner) return;
            owner->lines.push_back({true, args.empty() ? std::string(format) : CompositeFormat::Format(format, args)});
        }
        LogMessageType Level() const override { return LogMessageType::MSG_DEBUG; }
        void SetLevel(LogMessageType) override {}
        LogCapture* owner;
    };
    std::shared_ptr<Appender> appender_;
    int id_ = 0;
};

}  // namespace angler::test
