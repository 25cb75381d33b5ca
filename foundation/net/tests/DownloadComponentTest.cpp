// DownloadComponent on a stepped player with a real Lua state against an in-process resserve: a
// scene without "DownloadMgr" (an error logged, the object made), the ten helper objects, a script
// download with tag, priority and user data whose events reach the script in order through the
// event component (pooled records, all back in the reference pool afterwards), argument errors as
// script errors, helpers from the type name or a template (and an agent whose helper vanished
// failing its download), helper removal (a working agent's helper stays until its download has
// ended), and the background pause.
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
    EXPECT_TRUE(log.Contains("\"DownloadMgr\"")) << "a missing event object is an error";
    auto holder = engine::GameObject::Find("DownloadMgr");
    ASSERT_TRUE(holder);
    EXPECT_TRUE(holder->GetComponent<EventComponent>());
    EXPECT_EQ(comp->eventComponent(), holder->GetComponent<EventComponent>());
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
         "    ids = (ids or '') .. (e.Id == CS['Download' .. k .. 'EventArgs'].EventId and '' or 'x') "
         "    last = e.CurrentLength .. ':' .. e.SerialId .. ':' .. e.UserData.k; from = sender end) end "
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
        {"return last", "200000:" + Eval("return id") + ":7"},
        {"return ids", ""},
        {"return from == dl", "true"},
        {"return #dl:GetAllDownloadInfos()", "0"},
        {"return select(2, pcall(dl.AddDownload, dl, '', 'http://x'))", "Download path is invalid."},
        {"return dl:RemoveDownloadAgentHelper(42)", "false"},
        {"return dl:RemoveDownloadAgentHelper(9)", "true"},
        {"return dl.TotalAgentCount", "9"},
    });
    EXPECT_EQ(test::ReadFile(target), std::string(200000, 'q'));
    EXPECT_EQ(root->childCount(), 9);
    // Every record, the manager's and the queued copies, every envelope and the task went back to
    // the pool (the speed sample stays until it ages out of the counter's window).
    for (const ReferencePoolInfo& info : ReferencePool::GetAllReferencePoolInfos())
        EXPECT_EQ(info.UsingReferenceCount, info.type == &Type::Get<DownloadCounterNode>() ? 1 : 0)
            << info.type->FullName();
    EXPECT_GT(ReferencePool::GetCollection(&Type::Get<DownloadSuccessEventArgs>()).ReleaseReferenceCount(), 1);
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

// The scene's helper settings, read when the component wakes: a type name that names no helper type
// makes no agent; with no name, a template in the scene serves as helper 0 itself and is cloned for
// the others, all named by index under the instance root, and a clone does download.
TEST_F(DownloadComponentTest, HelpersComeFromTheTypeNameOrTheTemplate) {
    engine::GameObject::Create("DownloadMgr");
    auto make = [](auto configure) {
        auto go = engine::GameObject::Create("downloads");
        go->SetActive(false);  // the settings go in before Awake
        auto comp = go->AddComponent<DownloadComponent>(3);
        configure(*comp);
        go->SetActive(true);
        return comp;
    };
    auto none = make([](DownloadComponent& c) { c.m_DownloadAgentHelperTypeName = "GameEngine.NoSuchHelper"; });
    EXPECT_EQ(none->manager().totalAgentCount(), 0);
    EXPECT_FALSE(none->helper(0));

    auto templateObject = engine::GameObject::Create("Download Agent Helper");
    engine::Ref<DownloadAgentHelperBase> custom = templateObject->AddComponent<WebRequestDownloadAgentHelper>();
    auto cloned = make([&](DownloadComponent& c) {
        c.m_DownloadAgentHelperTypeName.clear();
        c.m_CustomDownloadAgentHelper = custom;
    });
    EXPECT_EQ(cloned->manager().totalAgentCount(), 3);
    EXPECT_EQ(cloned->helper(0), custom);
    auto root = cloned->transform()->Find("Download_Agent_Instances");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(cloned->helper(i).As<WebRequestDownloadAgentHelper>()) << i;
        EXPECT_EQ(cloned->helperObject(i)->name(), std::to_string(i));
        EXPECT_EQ(cloned->helperObject(i)->transform()->parent(), root);
        if (i > 0) EXPECT_NE(cloned->helper(i), custom);
    }
    // Helper 0 leaves; the next download goes through a clone. Then the clones' objects vanish
    // behind the component's back: their agents stay, and fail the next download.
    EXPECT_TRUE(cloned->RemoveDownloadAgentHelper(0));
    EXPECT_FALSE(custom);
    int succeeded = 0;
    std::string failure;
    using Fn = std::function<void(const EventComponent::Sender&, const std::shared_ptr<GameEventArgs>&)>;
    auto ec = cloned->eventComponent();
    ec->Subscribe(DownloadSuccessEventArgs::EventId(),
                  EventComponent::Handler::Bind(std::make_shared<Fn>([&](const auto&, const auto&) { ++succeeded; })));
    ec->Subscribe(DownloadFailureEventArgs::EventId(),
                  EventComponent::Handler::Bind(std::make_shared<Fn>([&](const auto&, const auto& e) {
                      failure = static_cast<const DownloadFailureEventArgs&>(*e).errorMessage;
                  })));
    const std::string target = player_.folder().Join("out/c.bin");
    cloned->manager().AddDownload(target, server_->Url("/f.bin"));
    ASSERT_TRUE(test::PollWebRequestsUntil([&] {
        player_.Step();
        return succeeded == 1;
    }));
    EXPECT_EQ(test::ReadFile(target), std::string(200000, 'q'));
    for (int i : {1, 2}) engine::Object::DestroyImmediate(cloned->helperObject(i));
    cloned->manager().AddDownload(player_.folder().Join("out/d.bin"), server_->Url("/f.bin"));
    ASSERT_TRUE(test::PollWebRequestsUntil([&] {
        player_.Step();
        return !failure.empty();
    }));
    EXPECT_EQ(failure, "Download agent helper is invalid.");
    EXPECT_EQ(succeeded, 1);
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
