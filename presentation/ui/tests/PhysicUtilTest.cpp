// Tests of the physics helpers' state: Init publishes the Lua tables, Destroy drops them and keeps
// the counts, the launcher's slot reaches Destroy.
#include <gtest/gtest.h>

#include "presentation/PresentationReset.h"
#include "presentation/ui/PhysicUtil.h"
#include "shell/LauncherServices.h"
#include "shell/script/LuaEnvUtil.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

TEST(PhysicUtilTest, InitPublishesTablesAndDestroyDropsThem) {
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetPresentationForTests};
    InstallPhysicUtilLauncherServices();
    LuaEnvUtil::Reset("", nullptr);
    LuaEnvUtil::DoString("CS.PhysicUtil.Init(4, 3, -5)", "t");
    EXPECT_EQ(PhysicUtil::BufferSize(), 4u);
    EXPECT_EQ(PhysicUtil::MaxHitNum(), 3);
    EXPECT_TRUE(PhysicUtil::HasTables());
    LuaEnvUtil::DoString("n = #PhysicUtil.OverlapBoxResult; z = PhysicUtil.OverlapBoxResult[3]", "t");
    EXPECT_EQ(LuaEnvUtil::Get<int>("n"), 3);
    EXPECT_EQ(LuaEnvUtil::Get<int>("z"), 0);
    const size_t before = PhysicUtil::DestroyCount();
    LauncherServices::Get().physicDestroy();
    EXPECT_EQ(PhysicUtil::DestroyCount(), before + 1);
    EXPECT_FALSE(PhysicUtil::HasTables());
    EXPECT_EQ(PhysicUtil::BufferSize(), 0u);
    EXPECT_EQ(PhysicUtil::MaxHitNum(), 3);
    PhysicUtil::Destroy();  // again: nothing more to drop
}

}  // namespace
}  // namespace angler
