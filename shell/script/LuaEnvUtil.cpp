// LuaEnvUtil: the state's life, chunks, reads, the host tick, command handlers, leak check, stack.
#include "shell/script/LuaEnvUtil.h"

#include <optional>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "foundation/crypto/Envelope.h"

namespace angler {

namespace {

struct HostState {
    std::unique_ptr<engine::lua::LuaState> LuaEnv;
    engine::lua::LuaTable _scriptEnv;
    LuaEnvUtil::ModuleLoader _loader;
    int searcherId = 0;
    std::optional<engine::lua::LeakData> data;
    float GCInterval = 0.5f;
    float lastGCTime = 0.0f;
    std::vector<LuaEnvUtil::CommandHandler> customFunc;
    int32_t step = 0;
};

HostState& S() {
    static HostState s;
    return s;
}

}  // namespace

engine::lua::LuaState* LuaEnvUtil::LuaEnv() { return S().LuaEnv.get(); }

const engine::lua::LuaTable& LuaEnvUtil::ScriptEnv() { return S()._scriptEnv; }

void LuaEnvUtil::Reset(const std::string& commandLine, ModuleLoader loader) {
    Clear();
    HostState& s = S();
    engine::lua::Registry::Global().Add(&RegisterScriptLua);
    s.LuaEnv = std::make_unique<engine::lua::LuaState>();
    engine::lua::LuaState& lua = *s.LuaEnv;
    s._scriptEnv = lua.NewTable();
    engine::lua::LuaTable meta = lua.NewTable(0, 1);
    meta.RawSet("__index", lua.Globals());
    InitMacro(&lua);
    s._scriptEnv.SetMetatable(meta);
    meta.Reset();  // the environment keeps its metatable; the host needs no reference to it
    s._scriptEnv.RawSet("CommandLine", commandLine);
    s._loader = std::move(loader);
    if (s._loader) s.searcherId = lua.AddSearcher(s._loader);
    s.customFunc.clear();
}

void LuaEnvUtil::Clear() {
    HostState& s = S();
    s._scriptEnv.Reset();
    if (s.LuaEnv) {
        if (s.searcherId != 0) s.LuaEnv->RemoveSearcher(s.searcherId);
        s.searcherId = 0;
        s.LuaEnv->Dispose();
        s.LuaEnv.reset();
    }
    s.data.reset();
}

void LuaEnvUtil::InitMacro(engine::lua::LuaState* luaEnv) {
    if (luaEnv == nullptr || luaEnv->IsDisposed()) return;
    engine::lua::LuaTable g = luaEnv->Globals();
    if (!g.IsValid()) return;
    g.RawSet("ENGINE_EDITOR", false);
}

void LuaEnvUtil::DoString(std::string_view code, const std::string& name) {
    DoString(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(code.data()), code.size()), name, "");
}

void LuaEnvUtil::DoString(std::span<const uint8_t> code, const std::string& name, const std::string& encryptName) {
    if (code.empty() || !engine::Application::isPlaying()) return;
    HostState& s = S();
    if (!s.LuaEnv) throw engine::lua::LuaError("[LuaEnvUtil] DoString " + name + ": there is no Lua state");
    if (!encryptName.empty()) {
        auto plain = Envelope::Open(code, encryptName, true);
        if (!plain) {
            throw engine::lua::LuaError("[LuaEnvUtil] DoString " + name +
                                        ": the chunk does not open under its key name");
        }
        s.LuaEnv->DoString(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()), name,
                           s._scriptEnv);
        return;
    }
    s.LuaEnv->DoString(std::string_view(reinterpret_cast<const char*>(code.data()), code.size()), name, s._scriptEnv);
}

engine::lua::LuaTable LuaEnvUtil::Global() {
    HostState& s = S();
    return s.LuaEnv ? s.LuaEnv->Globals() : engine::lua::LuaTable{};
}

void LuaEnvUtil::Update() {
    HostState& s = S();
    float now = engine::Time::time();
    if (now - s.lastGCTime > s.GCInterval) {
        if (s.LuaEnv) s.LuaEnv->Tick();
        s.lastGCTime = now;
    }
}

void LuaEnvUtil::RegisterCmd(CommandHandler handler) {
    if (handler) S().customFunc.push_back(std::move(handler));
}

void LuaEnvUtil::CallCmd(const std::string& cmd) {
    // A copy: a handler may register another one while we run.
    auto handlers = S().customFunc;
    for (const auto& h : handlers) h(cmd);
}

size_t LuaEnvUtil::CommandCount() { return S().customFunc.size(); }

void LuaEnvUtil::LeakCheck() {
    HostState& s = S();
    if (!s.LuaEnv) return;
    switch (s.step % 3) {
        case 0:
            s.data = s.LuaEnv->StartLeakCheck();
            engine::Debug::Log("Start, PotentialLeakCount:" + std::to_string(s.data->PotentialLeakCount()));
            break;
        case 1:
            if (!s.data) s.data = s.LuaEnv->StartLeakCheck();
            s.LuaEnv->UpdateLeakCheck(*s.data);
            engine::Debug::Log("Update, PotentialLeakCount:" + std::to_string(s.data->PotentialLeakCount()));
            break;
        default:
            if (!s.data) s.data = s.LuaEnv->StartLeakCheck();
            engine::Debug::Log(s.LuaEnv->LeakReport(*s.data, 10));
            break;
    }
    ++s.step;
}

std::string LuaEnvUtil::GetLuaStack() {
    HostState& s = S();
    if (!s.LuaEnv) {
        engine::Debug::LogError("[LuaEneUtil] NullPointerException:LuaEnv disposed,Attempt to access a null value");
        return {};
    }
    return s.LuaEnv->Traceback();
}

std::string LuaEnvUtil::CrashReportStackText(std::string_view luaStack) {
    // Characters, not bytes: the cut never splits a UTF-8 sequence.
    constexpr size_t kMaxChars = 1948;
    size_t chars = 0, end = 0;
    for (; end < luaStack.size(); ++end) {
        if ((static_cast<unsigned char>(luaStack[end]) & 0xC0) == 0x80) continue;
        if (chars == kMaxChars) break;
        ++chars;
    }
    std::string text = "\r\n*****\r\n";
    text.append(luaStack.substr(0, end));
    text += "\r\n****";
    return text;
}

float LuaEnvUtil::GCInterval() { return S().GCInterval; }
void LuaEnvUtil::SetGCInterval(float seconds) { S().GCInterval = seconds; }
float LuaEnvUtil::lastGCTime() { return S().lastGCTime; }
int32_t LuaEnvUtil::step() { return S().step; }

void LuaEnvUtil::ResetForTests() {
    Clear();
    HostState& s = S();
    s._loader = nullptr;
    s.GCInterval = 0.5f;
    s.lastGCTime = 0.0f;
    s.customFunc.clear();
    s.step = 0;
}

}  // namespace angler
