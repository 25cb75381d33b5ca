#include "engine/core/Application.h"

#include <gtest/gtest.h>

#include <thread>

namespace engine {
namespace {

TEST(Application, LogCallbackReceivesMainThreadMessagesOnly) {
    Application::Reset();
    Application::SetMainThread();
    Debug::SetConsoleEnabled(false);
    std::vector<std::string> seen;
    int id = Application::AddLogMessageReceived(
        [&](const std::string& m, const std::string&, LogType t) { seen.push_back(m + ":" + ToString(t)); });
    Debug::LogWarning("on main");
    std::thread([] { Debug::LogError("on worker"); }).join();
    Application::RemoveLogMessageReceived(id);
    Debug::Log("after unsubscribe");
    Debug::SetConsoleEnabled(true);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "on main:Warning");
}

TEST(Application, CallbackThatLogsDoesNotRecurse) {
    Application::Reset();
    Application::SetMainThread();
    Debug::SetConsoleEnabled(false);
    int calls = 0;
    Application::AddLogMessageReceived([&](const std::string&, const std::string&, LogType) {
        ++calls;
        Debug::Log("from inside");
    });
    Debug::Log("outer");
    Debug::SetConsoleEnabled(true);
    EXPECT_EQ(calls, 1);
    Application::Reset();
}

}  // namespace
}  // namespace engine
