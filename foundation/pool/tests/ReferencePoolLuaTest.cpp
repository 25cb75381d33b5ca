// The scripts' view of the reference pool and of the container.
#include "foundation/pool/ReferencePoolLua.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Application.h"
#include "engine/lua/Lua.h"
#include "foundation/pool/ReferencePool.h"
#include "testing/LuaTestSupport.h"

namespace angler {
namespace {

struct LuaBait : IReference {
    int weight = 0;
    void Clear() override { weight = 0; }
};

class ReferencePoolLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::Application::SetMainThread();
        ReferencePool::ClearAll();
        GameEngine::Utility::Assembly::Register<LuaBait>();
        engine::lua::Registry::Global().Add(&RegisterReferencePoolLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
    }
    void TearDown() override {
        lua_.reset();
        ReferencePool::ClearAll();
        ReferencePool::SetEnableStrictCheck(false);
    }
};

TEST_F(ReferencePoolLuaTest, AcquireReleaseAndInfos) {
    EXPECT_EQ(Eval(R"(
        local a = CS.ReferencePool.Acquire('LuaBait')
        CS.ReferencePool.Release(a)
        local b = CS.ReferencePool.Acquire('LuaBait')
        CS.ReferencePool.Add('LuaBait', 2)
        local infos = CS.ReferencePool.GetAllReferencePoolInfos()
        local i = infos[1]
        return table.concat({CS.ReferencePool.Count, i.AcquireReferenceCount, i.AddReferenceCount,
                             i.UnusedReferenceCount, i.UsingReferenceCount, tostring(a == b)}, ',')
    )"),
              "1,2,3,2,1,true");
    EXPECT_THROW(lua_->DoString("CS.ReferencePool.Acquire('NoSuchType')", "test"), std::exception);
    EXPECT_EQ(Eval("CS.ReferencePool.EnableStrictCheck = true return CS.ReferencePool.EnableStrictCheck"), "true");
}

TEST_F(ReferencePoolLuaTest, ContainerFromScripts) {
    EXPECT_EQ(Eval(R"(
        local packed = CS.Utility.Compress(string.rep('fish ', 100))
        return tostring(#packed < 100) .. ',' .. tostring(packed:byte(1) == 0x5D) .. ',' ..
               tostring(CS.Utility.Decompress(packed) == string.rep('fish ', 100)) .. ',' ..
               tostring(CS.Utility.Compress('') == nil)
    )"),
              "true,true,true,true");
    EXPECT_THROW(lua_->DoString("CS.Utility.Decompress('not a container at all')", "test"), std::exception);
    EXPECT_EQ(Eval("return CS.ByteExtensions.ToKMG(1536)"), "1.5K");
}

}  // namespace
}  // namespace angler
