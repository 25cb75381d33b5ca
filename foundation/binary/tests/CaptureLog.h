// Test helper: collects the lines written through the logging facade while it lives (any thread).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/log/ILogAppender.h"
#include "foundation/log/Log.h"
#include "foundation/util/CompositeFormat.h"

namespace angler::test {

class CaptureLog {
public:
    CaptureLog() : appender_(std::make_shared<Appender>()) { Log::AddAppender(appender_); }
    ~CaptureLog() { Log::RemoveAppender(appender_); }
    CaptureLog(const CaptureLog&) = delete;
    CaptureLog& operator=(const CaptureLog&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(appender_->mutex);
        return appender_->lines;
    }
    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& l : lines()) n += l.rfind(prefix, 0) == 0;
        return n;
    }

private:
    struct Appender : ILogAppender {
        bool IsExclude() const override { return false; }
        void SetIsExclude(bool) override {}
        void Write(LogMessageType, std::string_view format, std::span<const FormatArg> args) override {
            std::lock_guard lock(mutex);
            lines.push_back(args.empty() ? std::string(format) : CompositeFormat::Format(format, args));
        }
        LogMessageType Level() const override { return LogMessageType::MSG_DEBUG; }
        void SetLevel(LogMessageType) override {}
        mutable std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<Appender> appender_;
};

}  // namespace angler::test
