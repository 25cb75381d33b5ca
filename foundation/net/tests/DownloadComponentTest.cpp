// DownloadComponent on a stepped player with a real Lua state against an in-process resserve: a
// scene without "DownloadMgr" (an error logged, the object made), the ten helper objects, a script
// download with tag, priority and user data whose four events reach the script in order through
// the event carrier, argument errors as script errors, helper removal (a working agent's helper
// stays until its download has ended), and the background pause.
// Frames step with no time passing while the test waits on the server.
#include "foundation/net/DownloadComponent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Application.h"
#include "engine/net/WebRequest.h"
#include "foundation/net/DownloadComponentLua.h"
#include "foundation/pool/PoolLua.h"
#include "testing/LogCapture.h"
#include "testing/LuaTestSupport.h"
#include "testing/Resserve.h"
#include "testing/SteppedPlayer.h"
#include "testing/WebSettle.h"

namespace angler {
namespace {

class DownloadComponentTest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::Application::SetMainThread();
        player_.SetDt(0);  // no stall time passes while the test waits on real I/O
        player_.folder().WriteFile("www/f.bin", std::string(200000, 'q'));
        server_ = std::make_unique<test::Resserve>(player_.folder().Join("www"));
        engine::lua::Registry::Global().Add(&RegisterPoolLua);  // CS.TaskInfo, the records queries answer
        engine::lua::Registry::Global().Add(&RegisterDownloadComponentLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
    }
    void TearDown() override {
        lua_.reset();
        server_.reset();
    }
    bool StepUntil(const std::string& condition) {
        auto& loop = engine::WebRequestLoop::ThreadDefault();
        for (int i = 0; i < 8000; ++i) {
            if (Eval("return " + condition) == "true") return true;
            player_.Step();
            if (loop.Poll(5) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return Eval("return " + condition) == "true";
    }

    test::SteppedPlayer player_;
    std::unique_ptr<test::Resserve> server_;
};

TEST_F(DownloadComponentTest, MakesItsObjectsAndHandsScriptsTheEventsInOrder) {
    test::LogCapture log;
    auto go = engine::GameObject::Create("downloads");
    auto comp = go->AddComponent<DownloadComponent>();
    EXPECT_TRUE(log.Contains("\"DownloadMgr\"")) << "a missing carrier object is an error";
    auto holder = engine::GameObject::Find("DownloadMgr");
    ASSERT_TRUE(holder);
    EXPECT_TRUE(holder->GetComponent<DownloadEventCarrier>());
    auto root = go->transform()->Find("Download_Agent_Instances");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->childCount(), 10);
    EXPECT_EQ(root->GetChild(9)->gameObject()->name(), "9");

    lua_->Globals().Set("dl", comp);
    const std::string target = player_.folder().Join("out/f.bin");
    Exec("got = {}; local ev = dl.EventComponent; "
         "for _, k in ipairs({'Start', 'Update', 'Success', 'Failure'}) do "
         "  ev:Subscribe(CS['Download' .. k .. 'EventArgs'].EventId, function(sender, e) "
         "    if k ~= 'Update' or got[#got] ~= 'Update' then got[#got + 1] = k end "
         "    last = e; from = sender end) end "
         "id = dl:AddDownload('" + target + "', '" + server_->Url("/f.bin") + "', 'grp', 3, {k = 7}) "
         "info = dl:GetDownloadInfo(id)");
    test::LuaCase before[] = {
        {"return info.Tag .. ':' .. info.Priority .. ':' .. info.UserData.k .. ':' .. info.Status", "grp:3:7:0"},
        {"return dl.WaitingTaskCount", "1"},
        {"return dl.TotalAgentCount", "10"},
    };
    for (const auto& c : before) EXPECT_EQ(Eval(c.chunk), c.expected);
    ASSERT_TRUE(StepUntil("got[#got] == 'Success' or got[#got] == 'Failure'"));
    ExpectEach({
        {"return table.concat(got, ',')", "Start,Update,Success"},
        {"return last.CurrentLength .. ':' .. last.SerialId .. ':' .. last.UserData.k", "200000:" +
                                                                                             Eval("return id") + ":7"},
        {"return from == dl", "true"},
        {"return #dl:GetAllDownloadInfos()", "0"},
        {"return select(2, pcall(dl.AddDownload, dl, '', 'http://x'))", "Download path is invalid."},
        {"return dl:RemoveDownloadAgentHelper(42)", "false"},
        {"return dl:RemoveDownloadAgentHelper(9)", "true"},
        {"return dl.TotalAgentCount", "9"},
    });
    EXPECT_EQ(test::ReadFile(target), std::string(200000, 'q'));
    EXPECT_EQ(root->childCount(), 9);
}

TEST_F(DownloadComponentTest, AWorkingHelperLeavesWhenItsDownloadEnds) {
    engine::GameObject::Create("DownloadMgr");
    auto go = engine::GameObject::Create("downloads");
    auto comp = go->AddComponent<DownloadComponent>(1);
    auto root = go->transform()->Find("Download_Agent_Instances");
    ASSERT_TRUE(root);
    test::ReplyGate gate;
    gate.Hold(server_->server(), "/held.bin", std::string(3000, 'h'));
    const std::string target = player_.folder().Join("out/held.bin");
    comp->manager().AddDownload(target, server_->Url("/held.bin"));
    auto stepUntil = [&](auto done) {
        return test::PollWebRequestsUntil([&] {
            player_.Step();
            return done();
        });
    };
    ASSERT_TRUE(stepUntil([&] { return server_->server().InFlight() == 1; }));
    EXPECT_TRUE(comp->RemoveDownloadAgentHelper(0));
    EXPECT_EQ(comp->manager().totalAgentCount(), 1);  // still at work
    EXPECT_EQ(root->childCount(), 1);
    gate.Open();
    ASSERT_TRUE(stepUntil([&] { return comp->manager().totalAgentCount() == 0; }));
    EXPECT_EQ(test::ReadFile(target), std::string(3000, 'h'));
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_FALSE(comp->helperObject(0));
}

TEST_F(DownloadComponentTest, TheBackgroundPausesOnlyWhatRan) {
    engine::GameObject::Create("DownloadMgr");
    auto comp = engine::GameObject::Create("downloads")->AddComponent<DownloadComponent>(2);
    EXPECT_EQ(comp->manager().totalAgentCount(), 2);
    comp->OnApplicationPause(true);
    EXPECT_TRUE(comp->paused());
    comp->OnApplicationPause(false);
    EXPECT_FALSE(comp->paused());
    comp->SetPaused(true);
    comp->OnApplicationPause(true);
    comp->OnApplicationPause(false);
    EXPECT_TRUE(comp->paused());  // it was paused before the background: it stays so
}

}  // namespace
}  // namespace angler
