// The resserve program as a child process: it announces its address, serves its root to a client,
// and ends cleanly on SIGTERM.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/net/WebRequestUtility.h"
#include "testing/Resserve.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

TEST(ResserveProgram, ChildServerAnswersAndStops) {
    ASSERT_TRUE(std::filesystem::is_regular_file(ANGLER_RESSERVE)) << "resserve is not built at " << ANGLER_RESSERVE;
    test::SteppedPlayer player;
    player.folder().WriteFile("www/child.txt", "from the child");
    test::ResserveProcess child(ANGLER_RESSERVE, player.folder().Join("www"));
    auto result = WebRequestUtility::GetSync(child.Url("/child.txt"));
    EXPECT_EQ(result.text, "from the child");
    EXPECT_EQ(child.Stop(), 0);
}

}  // namespace
}  // namespace angler
