// ILog: a second logger shape (levels and exception forms), and DefultLog, its null implementation:
// it keeps a level and an appender list and writes nothing. Nothing in the system creates one.
#pragma once

#include <exception>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/log/ILogAppender.h"
#include "foundation/log/LogMessageType.h"
#include "foundation/util/FormatArg.h"

namespace angler {

class ILog {
public:
    virtual ~ILog() = default;
    virtual void Debug(std::string_view text) = 0;
    virtual void Debug(std::string_view format, std::span<const FormatArg> args) = 0;
    virtual void Info(std::string_view text) = 0;
    virtual void Info(std::string_view format, std::span<const FormatArg> args) = 0;
    virtual void Warn(std::string_view text) = 0;
    virtual void Warn(std::string_view format, std::span<const FormatArg> args) = 0;
    virtual void Error(std::string_view text) = 0;
    virtual void Error(std::string_view format, std::span<const FormatArg> args) = 0;
    virtual void Error(std::string_view text, const std::exception& e) = 0;
    virtual void Error(std::string_view format, std::string_view a, const std::exception& e) = 0;
    virtual void Error(std::string_view format, std::string_view a, std::string_view b, const std::exception& e) = 0;
    virtual void Error(std::string_view format, std::string_view a, std::string_view b, std::string_view c,
                       const std::exception& e) = 0;
    virtual LogMessageType Level() const = 0;
    virtual void SetLevel(LogMessageType level) = 0;
};

class DefultLog : public ILog {
public:
    void Debug(std::string_view) override {}
    void Debug(std::string_view, std::span<const FormatArg>) override {}
    void Info(std::string_view) override {}
    void Info(std::string_view, std::span<const FormatArg>) override {}
    void Warn(std::string_view) override {}
    void Warn(std::string_view, std::span<const FormatArg>) override {}
    void Error(std::string_view) override {}
    void Error(std::string_view, std::span<const FormatArg>) override {}
    void Error(std::string_view, const std::exception&) override {}
    void Error(std::string_view, std::string_view, const std::exception&) override {}
    void Error(std::string_view, std::string_view, std::string_view, const std::exception&) override {}
    void Error(std::string_view, std::string_view, std::string_view, std::string_view, const std::exception&) override {}
    LogMessageType Level() const override { return level_; }
    void SetLevel(LogMessageType level) override { level_ = level; }

    // Null throws std::invalid_argument("appender").
    void AddAppender(std::shared_ptr<ILogAppender> appender);
    const std::vector<std::shared_ptr<ILogAppender>>& Appenders() const { return appenders_; }

private:
    LogMessageType level_ = LogMessageType::MSG_DEBUG;
    std::vector<std::shared_ptr<ILogAppender>> appenders_;
};

}  // namespace angler
