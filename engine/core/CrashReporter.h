// CrashReporter: the crash-report service as the engine sees it. Every exception the engine logs
// (Debug::LogException, LogType::Exception) becomes one report, handed to the installed reporter.
// The host may add text to every report's stack (SetStackTextAppender): the system appends the
// current Lua traceback there. With no reporter installed (the default: the null service) reports
// are dropped and the appender is never called, so an exception costs nothing extra.
// Thread rule: reports may come from any thread; the appender runs only for reports raised on the
// main thread (it may read the script host, which lives there). Installing is start-up work on the
// main thread. RecordingCrashReporter is the test double: it keeps the reports it receives.
// Does not: upload, symbolicate, catch signals or keep reports across runs.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ExceptionReport {
    std::string message;     // the logged exception's text
    std::string stackTrace;  // the engine's stack text, then whatever the host's appender added
};

class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    virtual void ReportException(const ExceptionReport& report) = 0;
};

class CrashReporting {
public:
    using StackTextAppender = std::function<std::string()>;

    // The reporter that receives the reports; null drops them.
    static void SetReporter(std::shared_ptr<CrashReporter> reporter);
    static std::shared_ptr<CrashReporter> Reporter();
    // Text added to the end of every main-thread report's stack; null adds nothing.
    static void SetStackTextAppender(StackTextAppender appender);
    // Builds one report and hands it to the reporter (nothing without one). Called by Debug.
    static void Report(std::string_view message, std::string_view stackTrace);
    static void Reset();  // no reporter, no appender
};

// The test double: keeps every report, in order.
class RecordingCrashReporter : public CrashReporter {
public:
    void ReportException(const ExceptionReport& report) override {
        std::lock_guard lock(mutex_);
        reports_.push_back(report);
    }
    std::vector<ExceptionReport> Reports() const {
        std::lock_guard lock(mutex_);
        return reports_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<ExceptionReport> reports_;
};

}  // namespace engine
