// Exceptions logged by the engine become crash reports: the host's stack text is added on the main
// thread only, nothing is built without a reporter, and an exception raised while the stack text is
// gathered does not report again.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Application.h"
#include "engine/core/CrashReporter.h"
#include "engine/core/Debug.h"

namespace engine {
namespace {

class CrashReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::SetMainThread();
        Debug::SetConsoleEnabled(false);
        CrashReporting::Reset();
    }
    void TearDown() override {
        CrashReporting::Reset();
        Debug::SetConsoleEnabled(true);
    }
};

TEST_F(CrashReporterTest, ExceptionsBecomeReportsWithTheHostsStackTextOnTheMainThreadOnly) {
    auto recorder = std::make_shared<RecordingCrashReporter>();
    int appended = 0;
    CrashReporting::SetStackTextAppender([&] {
        ++appended;
        Debug::LogException("raised while gathering the stack");  // must not report again
        return std::string("|host");
    });
    Debug::LogException("no reporter yet");
    EXPECT_EQ(appended, 0);
    CrashReporting::SetReporter(recorder);
    Debug::Write(LogType::Exception, "boom", "at Fish.Swim");
    Debug::LogError("an error is no exception");
    std::thread([] { Debug::LogException("on a worker"); }).join();
    auto reports = recorder->Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].message, "boom");
    EXPECT_EQ(reports[0].stackTrace, "at Fish.Swim|host");
    EXPECT_EQ(reports[1].message, "on a worker");
    EXPECT_EQ(reports[1].stackTrace, "");
    EXPECT_EQ(appended, 1);
}

}  // namespace
}  // namespace engine
