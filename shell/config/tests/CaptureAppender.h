// CaptureAppender: a log appender for the configuration tests that keeps every line it is offered
// (level and text), so a test can check what reached the logging facade.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/log/ILogAppender.h"
#include "foundation/log/Log.h"

namespace angler::testlog {

class CaptureAppender final : public ILogAppender {
public:
    bool IsExclude() const override { return false; }
    void SetIsExclude(bool) override {}
    void Write(LogMessageType level, std::string_view format, std::span<const FormatArg>) override {
        std::lock_guard lock(mutex_);
        if (level >= level_) lines.emplace_back(level, std::string(format));
    }
    LogMessageType Level() const override { return level_; }
    void SetLevel(LogMessageType level) override { level_ = level; }

    size_t Count(LogMessageType level) const {
        size_t n = 0;
        for (auto& [l, t] : lines) n += l == level;
        return n;
    }

    std::vector<std::pair<LogMessageType, std::string>> lines;

private:
    std::mutex mutex_;
    LogMessageType level_ = LogMessageType::MSG_STATUS;
};

// Installs a fresh capture appender as the facade's only appender; Log::Reset undoes it.
inline std::shared_ptr<CaptureAppender> Install() {
    Log::Reset();
    auto capture = std::make_shared<CaptureAppender>();
    Log::AddAppender(capture);
    return capture;
}

}  // namespace angler::testlog
