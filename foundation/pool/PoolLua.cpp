#include "foundation/pool/PoolLua.h"

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "engine/lua/Lua.h"
#include "foundation/pool/EventManager.h"
#include "foundation/pool/TaskBase.h"

namespace angler {
namespace {

using engine::lua::LuaFunction;
using engine::lua::LuaRef;
using Handler = GameEngine::IEventManager::Handler;
using Sender = GameEngine::IEventManager::Sender;
using Args = std::shared_ptr<GameEventArgs>;

// A script's handler: one Lua function, equal to another holding the same function.
struct ScriptHandler {
    LuaFunction function;
    void operator()(const Sender& sender, const Args& e) const {
        if (const auto* ref = std::any_cast<LuaRef>(&sender)) {
            function.Invoke(*ref, e);
        } else if (const auto* object = std::any_cast<engine::Ref<engine::Object>>(&sender)) {
            function.Invoke(*object, e);
        } else if (const auto* component = std::any_cast<engine::Ref<engine::Component>>(&sender)) {
            function.Invoke(*component, e);
        } else {
            function.Invoke(LuaRef(), e);
        }
    }
    bool operator==(const ScriptHandler& o) const { return function.RawEquals(o.function); }
};

Handler FromLua(const LuaFunction& f) {
    if (!f) return Handler();
    return Handler::Bind(std::make_shared<ScriptHandler>(ScriptHandler{f}));
}

Sender SenderFromLua(const LuaRef& sender) {
    if (!sender) return {};
    return sender;
}

LuaRef ScriptValue(const std::any& value) {
    if (const auto* ref = std::any_cast<LuaRef>(&value)) return *ref;
    return {};
}

// The members the component and the manager share, both passing to the same pool.
template <class C, class B, class Target>
void EventMembers(B& builder, Target* (*target)(C&)) {
    builder.InstanceProperty("EventHandlerCount", [target](C& self) { return target(self)->EventHandlerCount(); })
        .InstanceProperty("EventCount", [target](C& self) { return target(self)->EventCount(); })
        .Method("Count", [target](C& self, int32_t id) { return target(self)->Count(id); })
        .Method("Check", [target](C& self, int32_t id, LuaFunction f) { return target(self)->Check(id, FromLua(f)); })
        .Method("Subscribe", [target](C& self, int32_t id, LuaFunction f) { target(self)->Subscribe(id, FromLua(f)); })
        .Method("Unsubscribe",
                [target](C& self, int32_t id, LuaFunction f) { target(self)->Unsubscribe(id, FromLua(f)); })
        .Method("SetDefaultHandler", [target](C& self, LuaFunction f) { target(self)->SetDefaultHandler(FromLua(f)); })
        .Method("Fire", [target](C& self, LuaRef sender, Args e) { target(self)->Fire(SenderFromLua(sender), e); })
        .Method("FireNow", [target](C& self, LuaRef sender, Args e) { target(self)->FireNow(SenderFromLua(sender), e); });
}

GameEngine::EventManager* ManagerOf(EventComponent& c) {
    GameEngine::EventManager* m = c.Manager();
    if (m == nullptr) throw std::logic_error("EventComponent has no event manager yet.");
    return m;
}
GameEngine::EventManager* Self(GameEngine::EventManager& m) { return &m; }

}  // namespace

void RegisterPoolLua(engine::lua::Registry& r) {
    r.Class<TaskInfo>("TaskInfo")
        .Function("New",
                  [](std::optional<std::string> downloadPath, std::optional<std::string> downloadUri,
                     std::optional<int> serialId, std::optional<std::string> tag, std::optional<int> priority,
                     std::optional<LuaRef> userData, std::optional<int> status, std::optional<std::string> description) {
                      std::any data;
                      if (userData) data = *userData;
                      return std::make_shared<TaskInfo>(downloadPath.value_or(""), downloadUri.value_or(""),
                                                        serialId.value_or(0), tag.value_or(""), priority.value_or(0),
                                                        std::move(data), static_cast<TaskStatus>(status.value_or(0)),
                                                        description.value_or(""));
                  })
        .InstanceProperty("IsValid", [](const TaskInfo& i) { return i.IsValid(); })
        .InstanceProperty("SerialId", [](const TaskInfo& i) { return i.SerialId(); })
        .InstanceProperty("Tag", [](const TaskInfo& i) { return i.Tag(); })
        .InstanceProperty("Priority", [](const TaskInfo& i) { return i.Priority(); })
        .InstanceProperty("UserData", [](const TaskInfo& i) { return ScriptValue(i.UserData()); })
        .InstanceProperty("Status", [](const TaskInfo& i) { return static_cast<int32_t>(i.Status()); })
        .InstanceProperty("Description", [](const TaskInfo& i) { return i.Description(); })
        .InstanceProperty("DownloadPath", [](const TaskInfo& i) { return i.DownloadPath(); })
        .InstanceProperty("DownloadUri", [](const TaskInfo& i) { return i.DownloadUri(); })
        .Method("Copy", [](const TaskInfo& i) { return std::make_shared<TaskInfo>(i.Copy()); });

    r.Class<EventArgsBase>("EventArgsBase")
        .Base<IReference>()
        .InstanceProperty("Id", [](const EventArgsBase& e) { return e.Id(); });
    r.Class<GameEventArgs>("GameEventArgs").Base<EventArgsBase>();

    auto component = r.Class<EventComponent>("EventComponent");
    component.Base<engine::Component>().ComponentType();
    EventMembers<EventComponent>(component, &ManagerOf);

    auto manager = r.Class<GameEngine::EventManager>("GameEngine.EventManager");
    EventMembers<GameEngine::EventManager>(manager, &Self);
    manager.InstanceProperty("Priority", [](GameEngine::EventManager& m) { return m.Priority(); })
        .Method("Update", [](GameEngine::EventManager& m, float e, float u) { m.Update(e, u); })
        .Method("Shutdown", [](GameEngine::EventManager& m) { m.Shutdown(); });
    component.InstanceProperty("EventManager", [](EventComponent& c) {
        // Shared with the component, so a script may keep it.
        return c.SharedManager();
    });
}

}  // namespace angler
