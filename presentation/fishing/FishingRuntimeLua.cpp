// Registration of FishingRuntime's script-facing members.
#include "presentation/fishing/FishingRuntimeLua.h"

#include <optional>
#include <string>

#include "engine/lua/Lua.h"
#include "presentation/fishing/FishComponentsLua.h"
#include "presentation/fishing/FishingRuntime.h"

namespace angler {

// Binds the path player to Lua. Calls whose arguments fit go straight to FishingRuntime's members,
// while lambdas adapt the ones with optional arguments or script callbacks. The fish components
// are registered in the same call, so adding this one function to the registry covers them too.
void RegisterFishingLua(engine::lua::Registry& r) {
    using engine::Ref;
    r.Class<FishingRuntime>("FishingRuntime")
        .Base<engine::Component>()
        .ComponentType()
        .Function("Create",
                  [](Ref<engine::GameObject> root, std::string fileName, std::optional<bool> isLockRotation,
                     std::optional<engine::Vector3> offset, std::optional<bool> xReverse, std::optional<bool> yReverse,
                     std::optional<std::string> autoFix) {
                      // Arguments a script leaves out arrive as nullopt. The flags then become
                      // false and the fix empty text, the same defaults as in Create's C++
                      // declaration, so change both together. offset is passed on still optional.
                      return FishingRuntime::Create(root, fileName, isLockRotation.value_or(false), offset,
                                                    xReverse.value_or(false), yReverse.value_or(false),
                                                    autoFix.value_or(std::string()));
                  })
        .Function("Warmup", [] { FishingRuntime::Warmup(); })
        .Function("Clear", [] { FishingRuntime::Clear(); })
        .Method("SetDuration", &FishingRuntime::SetDuration)
        .Method("Pause", &FishingRuntime::Pause)
        .Method("Resume", &FishingRuntime::Resume)
        .Method("SetSpeed", &FishingRuntime::SetSpeed)
        .Method("Kill", &FishingRuntime::Kill)
        .Method("RegisterEvent",
                [](FishingRuntime& f, std::string tag, std::function<void(std::string)> action) {
                    // An empty function must stay empty. Wrapped in the lambda below, it would
                    // test as set and throw std::bad_function_call when the event is raised.
                    if (!action) {
                        f.RegisterEvent(tag, nullptr);
                        return;
                    }
                    f.RegisterEvent(tag, [action](const std::string& arg) { action(arg); });
                })
        .Method("UnRegisterEvent", [](FishingRuntime& f, std::string tag) { f.UnRegisterEvent(tag); })
        .Field("IsNoRecycle", &FishingRuntime::IsNoRecycle);
    RegisterFishComponentsLua(r);
}

}  // namespace angler
