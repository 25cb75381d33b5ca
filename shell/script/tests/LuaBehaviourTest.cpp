// Tests of LuaBehaviour and LuaFullBehaviour: every slot reached through the engine (frame loop,
// application events, the raised messages of engine/core/Events.h) with its arguments, slot access
// by name, the full component's updateInterval throttle on the stepped clock, script errors, and
// what is left of a component once it is destroyed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Events.h"
#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "shell/script/LuaBehaviour.h"
#include "shell/script/LuaEnvUtil.h"
#include "testing/LogCapture.h"

using namespace angler;
using engine::Ref;

namespace {

// Recorder(keys) gives a table whose function for each key appends "Key(args)" to calls, with each
// argument described by its class and a field that tells it apart; a first argument that is not
// the component the table is attached to is recorded as "wrong self".
constexpr const char* kRecorder = R"(
calls = {}
local function describe(v)
  local kind = binding.typename(v)
  if kind == 'Collision' then
    return 'Collision[' .. v.gameObject.name .. ',' .. v.collider.name .. ',' .. v.relativeVelocity.x ..
      ',' .. v.impulse.y .. ',' .. v.contactCount .. ',' .. v:GetContactPoint(0).z .. ']'
  elseif kind == 'Collision2D' then
    return 'Collision2D[' .. v.gameObject.name .. ',' .. v.collider.name .. ',' .. v.otherCollider.name ..
      ',' .. v.relativeVelocity.y .. ',' .. v.contactCount .. ']'
  elseif kind == 'RenderTexture' then
    return 'RenderTexture[' .. v.width .. 'x' .. v.height .. ']'
  elseif kind == 'Joint2D' then
    return 'Joint2D[' .. v.gameObject.name .. ',' .. v.breakForce .. ']'
  elseif kind == 'Collider' or kind == 'Collider2D' or kind == 'GameObject' then
    return kind .. '[' .. v.name .. ']'
  end
  return tostring(v)
end
function Recorder(keys)
  local t = {}
  for _, k in ipairs(keys) do
    t[k] = function(self, ...)
      if self ~= t.self then calls[#calls + 1] = 'wrong self' end
      local args = table.pack(...)
      local text = {}
      for i = 1, args.n do text[i] = describe(args[i]) end
      calls[#calls + 1] = k .. '(' .. table.concat(text, ',') .. ')'
    end
  end
  return t
end
function Drain()
  local s = table.concat(calls, ' ')
  calls = {}
  return s
end
)";

class LuaBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Player::Reset();
        engine::Application::SetPlaying(true);
        LuaEnvUtil::ResetForTests();
        LuaEnvUtil::Reset("", nullptr);
        LuaEnvUtil::DoString(kRecorder, "recorder");
    }
    void TearDown() override { LuaEnvUtil::ResetForTests(); }

    static void Run(const std::string& code) { LuaEnvUtil::DoString(code, "test"); }
    static std::string Drain() {
        return LuaEnvUtil::Get<engine::lua::LuaFunction>("Drain").Call<std::string>();
    }
    static std::string KeyList(bool full) {
        std::string list = "{";
        for (const char* k : LuaBehaviour::Keys()) list += std::string("'") + k + "',";
        if (full) {
            for (const char* k : LuaFullBehaviour::FullKeys()) list += std::string("'") + k + "',";
        }
        return list + "}";
    }
    // A new object "fish" with a component of the class, its recorder table attached and fetched:
    // the component is the Lua global comp, the table rec.
    template <class T>
    static Ref<T> Attach(const char* cls) {
        Run(std::string("go = CS.GameObject.New('fish') comp = go:AddComponent(CS.") + cls +
            ") rec = Recorder(" + KeyList(true) + ") comp:AttachLuaBehavior(rec) comp:InitAllLuaFunction()");
        return engine::GameObject::Find("fish")->GetComponent<T>();
    }
};

struct Case {
    const char* what;
    std::function<void()> raise;
    std::string calls;  // what the recorder saw, in order
};

TEST_F(LuaBehaviourTest, EverySlotOfBothComponentsIsCalledWithItsArguments) {
    using namespace engine;
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "LuaFullBehaviour" : "LuaBehaviour");
        Player::Reset();
        Ref<LuaBehaviour> comp = full ? Ref<LuaBehaviour>(Attach<LuaFullBehaviour>("LuaFullBehaviour"))
                                      : Attach<LuaBehaviour>("LuaBehaviour");
        ASSERT_TRUE(comp);
        EXPECT_EQ(Drain(), "");  // Awake and OnEnable ran inside AddComponent, before the table
        comp->updateInterval = 0;
        Ref<GameObject> go = comp->gameObject();
        Ref<GameObject> rock = GameObject::Create("rock");
        Ref<Collider> rockCollider = rock->AddComponent<Collider>();
        Ref<Collider2D> rock2D = rock->AddComponent<Collider2D>();
        Ref<Collider2D> own2D = go->AddComponent<Collider2D>();
        Ref<Joint2D> joint = go->AddComponent<Joint2D>();
        joint->breakForce = 40;
        Ref<RenderTexture> src = Object::Create<RenderTexture>(64, 32);
        Ref<RenderTexture> dst = Object::Create<RenderTexture>(16, 8);
        Collision hit{rockCollider, rock, {1.5f, 0, 0}, {0, 2.5f, 0}, {{{0, 0, 3}, {0, 1, 0}, 0}}};
        Collision2D hit2D{rock2D, own2D, rock, {0, -4}, 2};
        const std::string collision = "(Collision[rock,rock,1.5,2.5,1,3.0])";
        const std::string collision2D = "(Collision2D[rock,rock,fish,-4.0,2])";

        std::vector<Case> base = {
            {"script-run Awake", [] { Run("comp:Awake()"); }, "Awake()"},
            {"first frame", [] { Player::Current().Step(0.1); }, "Start() Update()"},
            {"next frame", [] { Player::Current().Step(0.1); }, "Update()"},
            {"disable", [&] { comp->SetEnabled(false); }, "OnDisable()"},
            {"enable", [&] { comp->SetEnabled(true); }, "OnEnable()"},
            {"focus lost", [] { Player::Current().RaiseApplicationFocus(false); },
             "OnApplicationFocus(false)"},
            {"focus", [] { Player::Current().RaiseApplicationFocus(true); }, "OnApplicationFocus(true)"},
            {"pause", [] { Player::Current().RaiseApplicationPause(true); }, "OnApplicationPause(true)"},
            {"resume", [] { Player::Current().RaiseApplicationPause(false); }, "OnApplicationPause(false)"},
            {"quit", [] { Player::Current().RaiseApplicationQuit(); }, "OnApplicationQuit()"},
        };
        std::vector<Case> messages = {
            {"collision enter", [&] { Events::RaiseCollisionEnter(go, hit); },
             "OnCollisionEnter" + collision},
            {"collision stay", [&] { Events::RaiseCollisionStay(go, hit); }, "OnCollisionStay" + collision},
            {"collision exit", [&] { Events::RaiseCollisionExit(go, hit); }, "OnCollisionExit" + collision},
            {"collision enter 2D", [&] { Events::RaiseCollisionEnter2D(go, hit2D); },
             "OnCollisionEnter2D" + collision2D},
            {"collision stay 2D", [&] { Events::RaiseCollisionStay2D(go, hit2D); },
             "OnCollisionStay2D" + collision2D},
            {"collision exit 2D", [&] { Events::RaiseCollisionExit2D(go, hit2D); },
             "OnCollisionExit2D" + collision2D},
            {"trigger enter", [&] { Events::RaiseTriggerEnter(go, rockCollider); },
             "OnTriggerEnter(Collider[rock])"},
            {"trigger stay", [&] { Events::RaiseTriggerStay(go, rockCollider); },
             "OnTriggerStay(Collider[rock])"},
            {"trigger exit", [&] { Events::RaiseTriggerExit(go, rockCollider); },
             "OnTriggerExit(Collider[rock])"},
            {"trigger enter 2D", [&] { Events::RaiseTriggerEnter2D(go, rock2D); },
             "OnTriggerEnter2D(Collider2D[rock])"},
            {"trigger stay 2D", [&] { Events::RaiseTriggerStay2D(go, rock2D); },
             "OnTriggerStay2D(Collider2D[rock])"},
            {"trigger exit 2D", [&] { Events::RaiseTriggerExit2D(go, rock2D); },
             "OnTriggerExit2D(Collider2D[rock])"},
            {"joint break", [&] { Events::RaiseJointBreak(go, 12.5f); }, "OnJointBreak(12.5)"},
            {"joint break 2D", [&] { Events::RaiseJointBreak2D(go, joint); },
             "OnJointBreak2D(Joint2D[fish,40.0])"},
            {"particle collision", [&] { Events::RaiseParticleCollision(go, rock); },
             "OnParticleCollision(GameObject[rock])"},
            {"render image", [&] { Events::RaiseRenderImage(go, src, dst); },
             "OnRenderImage(RenderTexture[64x32],RenderTexture[16x8])"},
        };
        for (int i = 0; i < kMessageCount; ++i) {
            auto m = static_cast<Message>(i);
            messages.push_back(
                {MessageName(m), [&go, m] { Events::Raise(go, m); }, std::string(MessageName(m)) + "()"});
        }
        for (const auto& c : base) {
            c.raise();
            EXPECT_EQ(Drain(), c.calls) << c.what;
        }
        // Every added key is reached by a message, except the two that are fetched and never raised.
        EXPECT_EQ(messages.size() + 2, LuaFullBehaviour::FullKeys().size());
        for (const auto& c : messages) {
            c.raise();
            EXPECT_EQ(Drain(), full ? c.calls : "") << c.what;
        }
        Object::Destroy(go);
        Player::Current().Step(0.1);
        EXPECT_EQ(Drain(), "Update() OnDisable() OnDestroy()");
    }
}

TEST_F(LuaBehaviourTest, SlotsByNameFromScripts) {
    Attach<LuaBehaviour>("LuaBehaviour");
    Run("full = go:AddComponent(CS.LuaFullBehaviour) f = function() end "
        "r = { comp:SetLuaCallback('OnTriggerEnter', f), full:SetLuaCallback('OnTriggerEnter', f), "
        "      comp:SetLuaCallback('update', f), full:SetLuaCallback('Update', f), "
        "      comp:GetLuaCallback('OnTriggerEnter') == nil, full:GetLuaCallback('OnTriggerEnter') == f, "
        "      full:GetLuaCallback('Update') == f, comp:GetLuaCallback('Update') == rec.Update, "
        "      comp:GetLuaInstance() == rec, comp:GetCSharpBehavior() == comp, rec.self == comp, "
        "      math.abs(comp.updateInterval - 0.1) < 1e-6 and comp.lastUpdateTime == 0 and "
        "comp.lateUpdateInterval == 10 "
        "      and comp.lastLateUpdateTime == 0, comp.Name == '' } "
        "comp.Name = 'bait' r[#r + 1] = comp.Name == 'bait' "
        "rec.Start = nil comp:InitAllLuaFunction() r[#r + 1] = comp:GetLuaCallback('Start') == nil "
        "ok, err = pcall(function() full:InitAllLuaFunction() end)");
    auto r = LuaEnvUtil::Get<std::vector<bool>>("r");
    EXPECT_EQ(r, std::vector<bool>({false, true, false, true, true, true, true, true, true, true, true, true,
                                    true, true, true}));
    EXPECT_FALSE(LuaEnvUtil::Get<bool>("ok"));
    EXPECT_NE(LuaEnvUtil::Get<std::string>("err").find("no Lua table is attached"), std::string::npos);
    // Attaching nothing drops the table: the slots stay, but nothing is called any more.
    Run("comp:AttachLuaBehavior(nil)");
    engine::Player::Current().StepFrames(2, 0.1);
    engine::Player::Current().RaiseApplicationQuit();
    EXPECT_EQ(Drain(), "");
}

TEST_F(LuaBehaviourTest, ScriptsRunEveryForwardingThemselves) {
    Attach<LuaFullBehaviour>("LuaFullBehaviour");
    // A second full component keeps the collision records it receives, for the script to forward.
    Run("rock = CS.GameObject.New('rock') keeper = rock:AddComponent(CS.LuaFullBehaviour) kept = {} "
        "keeper:AttachLuaBehavior({ OnCollisionEnter = function(_, c) kept.c = c end, "
        "  OnCollisionEnter2D = function(_, c) kept.c2 = c end }) keeper:InitAllLuaFunction()");
    auto rock = engine::GameObject::Find("rock");
    auto fish = engine::GameObject::Find("fish");
    auto collider = rock->AddComponent<engine::Collider>();
    auto own2D = fish->AddComponent<engine::Collider2D>();
    engine::Events::RaiseCollisionEnter(rock, {collider, fish, {2, 0, 0}, {0, 1, 0}, {{{0, 0, 7}, {}, 0}}});
    engine::Events::RaiseCollisionEnter2D(rock, {own2D, own2D, fish, {0, 3}, 1});
    struct ScriptCase {
        const char* code;
        const char* calls;
    };
    const ScriptCase cases[] = {
        {"comp.updateInterval = 0 comp:Awake() comp:Start() comp:Update() comp:OnEnable() comp:OnDisable()",
         "Awake() Start() Update() OnEnable() OnDisable()"},
        {"comp:OnApplicationFocus(true) comp:OnApplicationPause(false) comp:OnApplicationQuit()",
         "OnApplicationFocus(true) OnApplicationPause(false) OnApplicationQuit()"},
        {"comp:OnCollisionEnter(kept.c) comp:OnCollisionStay(kept.c) comp:OnCollisionExit(kept.c)",
         "OnCollisionEnter(Collision[fish,rock,2.0,1.0,1,7.0]) "
         "OnCollisionStay(Collision[fish,rock,2.0,1.0,1,7.0]) "
         "OnCollisionExit(Collision[fish,rock,2.0,1.0,1,7.0])"},
        {"comp:OnCollisionEnter2D(kept.c2) comp:OnCollisionStay2D(kept.c2) comp:OnCollisionExit2D(kept.c2)",
         "OnCollisionEnter2D(Collision2D[fish,fish,fish,3.0,1]) "
         "OnCollisionStay2D(Collision2D[fish,fish,fish,3.0,1]) "
         "OnCollisionExit2D(Collision2D[fish,fish,fish,3.0,1])"},
        {"local c = rock:GetComponent(CS.Collider) comp:OnTriggerEnter(c) comp:OnTriggerStay(c) "
         "comp:OnTriggerExit(c)",
         "OnTriggerEnter(Collider[rock]) OnTriggerStay(Collider[rock]) OnTriggerExit(Collider[rock])"},
        {"local c = go:GetComponent(CS.Collider2D) comp:OnTriggerEnter2D(c) comp:OnTriggerStay2D(c) "
         "comp:OnTriggerExit2D(c)",
         "OnTriggerEnter2D(Collider2D[fish]) OnTriggerStay2D(Collider2D[fish]) "
         "OnTriggerExit2D(Collider2D[fish])"},
        {"comp:OnJointBreak(2.5) comp:OnJointBreak2D(go:AddComponent(CS.Joint2D)) "
         "comp:OnParticleCollision(rock)",
         "OnJointBreak(2.5) OnJointBreak2D(Joint2D[fish,inf]) OnParticleCollision(GameObject[rock])"},
        {"comp:OnRenderImage(nil, nil) comp:OnPreCull() comp:Reset() comp:OnServerInitialized()",
         "OnRenderImage(nil,nil) OnPreCull() Reset() OnServerInitialized()"},
        {"comp:OnDestroy() comp:Update() comp:Start() comp:OnDestroy() comp:OnEnable()",
         "OnDestroy() OnEnable()"},
    };
    for (const auto& c : cases) {
        Run(c.code);
        EXPECT_EQ(Drain(), c.calls) << c.code;
    }
    Run("ok, err = pcall(function() comp:OnCollisionEnter(nil) end)");
    EXPECT_FALSE(LuaEnvUtil::Get<bool>("ok"));
    EXPECT_NE(LuaEnvUtil::Get<std::string>("err").find("Collision expected"), std::string::npos);
}

TEST_F(LuaBehaviourTest, ScriptErrorIsLoggedWithItsTracebackAndTheNextComponentRuns) {
    test::LogCapture log(test::LogCapture::Logs::SystemAndEngine);
    // The failing component comes first in the object's list; the recorder after it still runs.
    Run("go = CS.GameObject.New('fish') bad = go:AddComponent(CS.LuaFullBehaviour) "
        "bad:AttachLuaBehavior({ OnTriggerEnter = function() error('line snapped') end }) "
        "bad:InitAllLuaFunction() "
        "comp = go:AddComponent(CS.LuaFullBehaviour) rec = Recorder(" +
        KeyList(true) +
        ") "
        "comp:AttachLuaBehavior(rec) comp:InitAllLuaFunction()");
    auto go = engine::GameObject::Find("fish");
    auto rock = engine::GameObject::Create("rock")->AddComponent<engine::Collider>();
    engine::Events::RaiseTriggerEnter(go, rock);
    engine::Events::RaiseTriggerExit(go, rock);
    EXPECT_EQ(Drain(), "OnTriggerEnter(Collider[rock]) OnTriggerExit(Collider[rock])");
    EXPECT_EQ(log.CountContaining("line snapped", test::LogCapture::From::Engine), 1u);
    EXPECT_EQ(log.CountContaining("stack traceback", test::LogCapture::From::Engine), 1u);
}

TEST_F(LuaBehaviourTest, FullComponentUpdateFollowsUpdateInterval) {
    // Four objects: the base component (every frame), the full component with the default interval,
    // one with an exactly representable interval, and one with none. Counts per Name.
    Run(R"(
counts = {}
local function add(cls, name, interval, attach)
  local c = CS.GameObject.New(name):AddComponent(cls)
  c.Name = name
  counts[name] = 0
  local t = { Update = function(self) counts[self.Name] = counts[self.Name] + 1 end }
  if attach then c:AttachLuaBehavior(t) c:InitAllLuaFunction() else c:SetLuaCallback('Update', t.Update) end
  if interval then c.updateInterval = interval end
end
add(CS.LuaBehaviour, 'base', 5, true)
add(CS.LuaFullBehaviour, 'default', nil, true)
add(CS.LuaFullBehaviour, 'eighth', 0.125, false)
add(CS.LuaFullBehaviour, 'every', 0, true)
)");
    auto counts = [] { return LuaEnvUtil::Get<engine::lua::LuaTable>("counts"); };
    // 1/64 s frames and a 1/8 s interval are exact in binary: one call every eighth frame.
    engine::Player::Current().StepFrames(64, 1.0 / 64);
    EXPECT_EQ(counts().Get<int>("base"), 64);   // the base ignores updateInterval
    EXPECT_EQ(counts().Get<int>("eighth"), 8);  // set as a slot without a table: still called
    EXPECT_EQ(counts().Get<int>("every"), 64);
    EXPECT_EQ(counts().Get<int>("default"), 9);  // 0.1 s is seven frames of 1/64 s (frames 7, 14, ... 63)
    auto eighth = engine::GameObject::Find("eighth")->GetComponent<LuaFullBehaviour>();
    EXPECT_FLOAT_EQ(eighth->lastUpdateTime, 1.0f);
    // Game time, not real time: with timeScale 0 the throttled call waits.
    engine::Time::SetTimeScale(0);
    engine::Player::Current().StepFrames(32, 1.0 / 64);
    EXPECT_EQ(counts().Get<int>("eighth"), 8);
    EXPECT_EQ(counts().Get<int>("base"), 96);
}

TEST_F(LuaBehaviourTest, DestroyedComponentsCallbacksAreGone) {
    Attach<LuaFullBehaviour>("LuaFullBehaviour");
    // The script-facing forwarding of "OnDestroy" clears only three slots.
    Run("comp:OnDestroy() r = { comp:GetLuaCallback('Update') == nil, comp:GetLuaCallback('Start') == nil, "
        "comp:GetLuaCallback('OnDestroy') == nil, comp:GetLuaCallback('OnEnable') == rec.OnEnable, "
        "comp:GetLuaCallback('OnPreCull') == rec.OnPreCull }");
    EXPECT_EQ(LuaEnvUtil::Get<std::vector<bool>>("r"), std::vector<bool>(5, true));
    EXPECT_EQ(Drain(), "OnDestroy()");

    // The engine's destruction releases every slot and the table at once (not at the end of the
    // frame): once the script lets go too, the table and its functions are collected, and nothing
    // reaches them again.
    Run("doomed = go:AddComponent(CS.LuaFullBehaviour) doomedRec = Recorder(" + KeyList(true) +
        ") doomed:AttachLuaBehavior(doomedRec) doomed:InitAllLuaFunction() "
        "weak = setmetatable({}, { __mode = 'k' }) weak[doomedRec] = true weak[doomedRec.OnPreCull] = true");
    auto go = engine::GameObject::Find("fish");
    engine::Player::Current().Step(0.1);
    EXPECT_EQ(Drain(), "Start() Update()");  // doomed only: comp lost those slots
    Run("CS.Object.DestroyImmediate(doomed) gone = binding.isnull(doomed) doomed = nil doomedRec = nil");
    EXPECT_EQ(Drain(), "OnDisable() OnDestroy()");
    EXPECT_TRUE(LuaEnvUtil::Get<bool>("gone"));
    LuaEnvUtil::LuaEnv()->Tick();
    Run("collectgarbage() collectgarbage() left = 0 for _ in pairs(weak) do left = left + 1 end");
    EXPECT_EQ(LuaEnvUtil::Get<int>("left"), 0);
    engine::Events::Raise(go, engine::Message::OnPreCull);
    engine::Player::Current().RaiseApplicationQuit();
    engine::Player::Current().StepFrames(2, 0.1);
    EXPECT_EQ(Drain(), "OnPreCull() OnApplicationQuit()");  // comp's only
}

}  // namespace
