// The bundle version manager's update log helpers: the "[更新] " prefix on every level, and the
// lazy form, whose message is made only when the info level is taken.
#include "version/DownloadUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/log/EngineConsoleAppender.h"
#include "foundation/log/Log.h"
#include "testing/LogCapture.h"
#include "testing/ResetScope.h"

namespace angler {
namespace {

TEST(DownloadUtilsTest, UpdateLinesCarryThePrefixAndALazyMessageIsMadeOnlyWhenTaken) {
    test::ResetScope reset;
    {
        test::LogCapture capture;
        int made = 0;
        DownloadUtils::Info("服务器地址: x");
        DownloadUtils::Info([&] {
            ++made;
            return std::string("下载模块: a,b");
        });
        DownloadUtils::Warn("w");
        DownloadUtils::Error("e");
        EXPECT_EQ(made, 1);
        EXPECT_EQ(capture.lines(),
                  (std::vector<std::string>{"[更新] 服务器地址: x", "[更新] 下载模块: a,b", "[更新] w", "[更新] e"}));
    }
    auto console = std::make_shared<EngineConsoleAppender>();
    console->SetLevel(LogMessageType::MSG_ERROR);
    Log::AddAppender(console);
    int made = 0;
    DownloadUtils::Info([&] {
        ++made;
        return std::string("never made");
    });
    EXPECT_EQ(made, 0);
}

}  // namespace
}  // namespace angler
