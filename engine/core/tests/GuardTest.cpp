#include "engine/core/Guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

using test::EngineTest;
using test::LogCatcher;

class GuardTest : public EngineTest {};

// Whatever the callable throws, one Exception line in the one form "<where>: <what>".
TEST_F(GuardTest, EveryFailureIsLoggedOnceInTheOneForm) {
    struct Case {
        const char* name;
        std::function<void()> body;
        const char* line;
    };
    const Case cases[] = {
        {"std::exception", [] { throw std::runtime_error("broke"); }, "Frame hook: broke"},
        {"derived logic_error", [] { throw std::out_of_range("index 7"); }, "Frame hook: index 7"},
        {"not a std::exception", [] { throw 42; }, "Frame hook: unknown exception"},
        {"a string", [] { throw std::string("text"); }, "Frame hook: unknown exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCatcher logs;
        EXPECT_FALSE(Guarded("Frame hook", c.body));
        ASSERT_EQ(logs.entries.size(), 1u);
        EXPECT_EQ(logs.entries[0].type, LogType::Exception);
        EXPECT_EQ(logs.entries[0].message, c.line);
    }
}

TEST_F(GuardTest, ACallThatReturnsGetsItsArgumentsAndLogsNothing) {
    LogCatcher logs;
    int sum = 0;
    EXPECT_TRUE(Guarded("Scene callback", [&](int a, const std::string& b) { sum = a + static_cast<int>(b.size()); }, 3,
                        std::string("four")));
    EXPECT_EQ(sum, 7);
    EXPECT_TRUE(logs.entries.empty());
}

TEST_F(GuardTest, AFailureHeldAsAnExceptionPointerLogsTheSameLine) {
    LogCatcher logs;
    LogFailure("Routine", std::make_exception_ptr(std::runtime_error("routine broke")));
    LogFailure("Routine", std::make_exception_ptr(5));
    LogFailure("Routine", nullptr);  // no failure: nothing to say
    ASSERT_EQ(logs.entries.size(), 2u);
    EXPECT_EQ(logs.entries[0].message, "Routine: routine broke");
    EXPECT_EQ(logs.entries[1].message, "Routine: unknown exception");
    EXPECT_EQ(ExceptionText(std::make_exception_ptr(std::runtime_error("x"))), "x");
}

}  // namespace
}  // namespace engine
