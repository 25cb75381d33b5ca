// The scripts' view of the event component and of task records: script handlers matched by their
// function, delivery in the frame, records read as properties.
#include "foundation/pool/PoolLua.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Application.h"
#include "engine/lua/Lua.h"
#include "foundation/pool/EventManager.h"
#include "foundation/pool/ReferencePool.h"
#include "foundation/pool/ReferencePoolLua.h"
#include "foundation/pool/TaskBase.h"
#include "testing/LuaTestSupport.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

struct CatchEvent : GameEventArgs {
    int Id() const override { return 3; }
    void Clear() override {}
};

class PoolLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::Application::SetMainThread();
        engine::lua::Registry::Global().Add(&RegisterReferencePoolLua);
        engine::lua::Registry::Global().Add(&RegisterPoolLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
        events_ = engine::GameObject::Create("events")->AddComponent<EventComponent>();
        lua_->Globals().Set("events", events_);
    }
    void TearDown() override {
        lua_.reset();
        ReferencePool::ClearAll();
    }

    test::SteppedPlayer player_;
    engine::Ref<EventComponent> events_;
};

TEST_F(PoolLuaTest, ScriptHandlersAreMatchedByTheirFunction) {
    Exec(R"(
        seen = {}
        function onCatch(sender, e) seen[#seen + 1] = tostring(sender) .. ':' .. e.Id end
        function other(sender, e) seen[#seen + 1] = 'other' end
        events:Subscribe(3, onCatch)
        events:Subscribe(3, onCatch)  -- the same function again: refused in the manager's mode
        events:Subscribe(3, other)
    )");
    EXPECT_EQ(Eval("return events:Count(3) .. ',' .. events.EventHandlerCount .. ',' .. tostring(events:Check(3, onCatch))"),
              "2,1,true");
    events_->Fire(lua_->DoString("return 'boat'", "test").at(0), ReferencePool::Acquire<CatchEvent>());
    EXPECT_EQ(Eval("return events.EventCount"), "1");
    player_.Step();
    EXPECT_EQ(Eval("return table.concat(seen, ',')"), "boat:3,other");
    Exec("events:Unsubscribe(3, function() end)  events:Unsubscribe(3, other)");
    EXPECT_EQ(Eval("return events:Count(3) .. ',' .. tostring(events:Check(3, other))"), "1,false");
    events_->FireNow({}, ReferencePool::Acquire<CatchEvent>());
    EXPECT_EQ(Eval("return seen[3] .. ',' .. events.EventManager.Priority"), "nil:3,7");
}

TEST_F(PoolLuaTest, TaskRecordsReadAsProperties) {
    auto info = std::make_shared<TaskInfo>("res/a.bundle", "http://127.0.0.1/a.bundle", 12, "patch", 4, std::any(),
                                           TaskStatus::Doing, "a.bundle");
    lua_->Globals().Set("info", info);
    lua_->Globals().Set("missing", std::make_shared<TaskInfo>());
    EXPECT_EQ(Eval(R"(return table.concat({tostring(info.IsValid), info.SerialId, info.Tag, info.Priority, info.Status,
                                           info.Description, info.DownloadPath, info.DownloadUri,
                                           tostring(info.UserData), tostring(missing.IsValid),
                                           tostring(missing:Copy().IsValid)}, ','))"),
              "true,12,patch,4,1,a.bundle,res/a.bundle,http://127.0.0.1/a.bundle,nil,false,true");
}

}  // namespace
}  // namespace angler
