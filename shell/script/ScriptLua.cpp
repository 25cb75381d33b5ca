// ScriptLua: the script-facing side of the Lua host: CS.LuaEnvUtil, CS.LuaCache,
// CS.LuaEnvBehaviour and CS.Injection (and through LuaBehaviour.cpp CS.LuaBehaviour and
// CS.LuaFullBehaviour).
#include <memory>
#include <optional>

#include "shell/script/Injection.h"
#include "shell/script/LuaBehaviour.h"
#include "shell/script/LuaCache.h"
#include "shell/script/LuaEnvBehaviour.h"
#include "shell/script/LuaEnvUtil.h"

namespace angler {

void RegisterScriptLua(engine::lua::Registry& r) {
    using engine::lua::LuaFunction;
    using engine::lua::LuaRef;
    r.Class<LuaEnvUtil>("LuaEnvUtil")
        .Function("InitMacro", [] { LuaEnvUtil::InitMacro(LuaEnvUtil::LuaEnv()); })
        .Function("DoString",
                  [](std::string_view code, std::string name, std::optional<std::string> encryptName) {
                      // The bytes are viewed in place, with the length taken from the string, so
                      // zero bytes inside a chunk do not cut it short. The view lasts only for
                      // this call.
                      LuaEnvUtil::DoString(
                          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(code.data()), code.size()), name,
                          encryptName.value_or(""));
                  })
        .Function("Get", [](std::string name) { return LuaEnvUtil::Get<LuaRef>(name); })
        .Property("Global", [] { return LuaEnvUtil::Global(); })
        .Function("RegisterCmd",
                  [](LuaFunction func) {
                      // An invalid function is dropped here, so RegisterCmd is not called and
                      // whatever was registered before stays as it is.
                      if (!func.IsValid()) return;
                      // The lambda captures its own LuaFunction, so the handler can still call it
                      // after this registration call has returned.
                      LuaEnvUtil::RegisterCmd([func](const std::string& cmd) { func.Invoke(cmd); });
                  })
        .Function("CallCmd", [](std::string cmd) { LuaEnvUtil::CallCmd(cmd); })
        .Function("LeakCheck", [] { LuaEnvUtil::LeakCheck(); })
        .Function("GetLuaStack", [] { return LuaEnvUtil::GetLuaStack(); })
        .Property("GCInterval", [] { return LuaEnvUtil::GCInterval(); }, [](float s) { LuaEnvUtil::SetGCInterval(s); });

    r.Class<LuaCache>("LuaCache")
        .Function("Get",
                  [](std::string name) -> std::optional<std::string_view> {
                      // A missing name gives nil, while a stored but empty entry gives an empty
                      // string, so scripts can tell them apart. The view points into the cache's
                      // own bytes and must be consumed before Clear.
                      const auto* bytes = LuaCache::Get(name);
                      if (bytes == nullptr) return std::nullopt;
                      return std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
                  })
        .Function("ContainsKey", [](std::string name) { return LuaCache::ContainsKey(name); })
        .Function("Clear", [] { LuaCache::Clear(); });

    // AddTo adds a component on each call without looking for an existing one, unlike
    // GetOrAddComponent.
    r.Class<LuaEnvBehaviour>("LuaEnvBehaviour")
        .Base<engine::Component>()
        .ComponentType()
        .Function("AddTo", [](engine::GameObject& go) { return go.AddComponent<LuaEnvBehaviour>(); });

    // New returns a shared_ptr, so a script and C++ code can hold the same Injection and see each
    // other's field changes.
    r.Class<Injection>("Injection")
        .Function("New", [] { return std::make_shared<Injection>(); })
        .Field("name", &Injection::name)
        .Field("value", &Injection::value);

    RegisterLuaBehaviourLua(r);
}

}  // namespace angler
