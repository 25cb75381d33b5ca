// CrashReporter: one reporter and one stack appender, swapped under a lock and copied out before
// use, so a report never runs a service's code while holding it.
#include "engine/core/CrashReporter.h"

#include "engine/core/Application.h"

namespace engine {
namespace {
struct State {
    std::mutex mutex;
    std::shared_ptr<CrashReporter> reporter;
    CrashReporting::StackTextAppender appender;
};
State& S() {
    static State* s = new State();  // reports may arrive from threads that outlive statics
    return *s;
}
// An exception logged while the appender runs (it may call into scripts) must not report again.
thread_local bool t_reporting = false;
}  // namespace

void CrashReporting::SetReporter(std::shared_ptr<CrashReporter> reporter) {
    std::lock_guard lock(S().mutex);
    S().reporter = std::move(reporter);
}

std::shared_ptr<CrashReporter> CrashReporting::Reporter() {
    std::lock_guard lock(S().mutex);
    return S().reporter;
}

void CrashReporting::SetStackTextAppender(StackTextAppender appender) {
    std::lock_guard lock(S().mutex);
    S().appender = std::move(appender);
}

void CrashReporting::Report(std::string_view message, std::string_view stackTrace) {
    if (t_reporting) return;
    std::shared_ptr<CrashReporter> reporter;
    StackTextAppender appender;
    {
        std::lock_guard lock(S().mutex);
        reporter = S().reporter;
        appender = S().appender;
    }
    if (!reporter) return;
    t_reporting = true;
    ExceptionReport report{std::string(message), std::string(stackTrace)};
    if (appender && Application::IsMainThread()) {
        try {
            report.stackTrace += appender();
        } catch (...) {
            // The report matters more than its extra text.
        }
    }
    try {
        reporter->ReportException(report);
    } catch (...) {
        // A failing reporter must not turn a logged exception into a crash.
    }
    t_reporting = false;
}

void CrashReporting::Reset() {
    std::lock_guard lock(S().mutex);
    S().reporter = nullptr;
    S().appender = nullptr;
}

}  // namespace engine
