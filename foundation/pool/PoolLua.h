// PoolLua: the script-facing side of the task and event pools, described for the binding layer.
// The shell's start-up adds RegisterPoolLua once; every Lua state created after that sees, under CS:
//   TaskInfo (read-only record: IsValid, SerialId, Tag, Priority, UserData, Status as its number,
//   Description, DownloadPath, DownloadUri; Copy), EventArgsBase (Id, Clear), GameEventArgs,
//   EventComponent (a component: EventHandlerCount, EventCount, Count, Check, Subscribe,
//   Unsubscribe, SetDefaultHandler, Fire, FireNow) and GameEngine.EventManager (the same, Priority,
//   Update, Shutdown). A script handler is a function called with (sender, event); it is matched by
//   that function, so Unsubscribe and Check take the function subscribed. A script handler's error
//   is logged and delivery goes on. A sender or user data that is not a script value or an engine
//   object reads as nil. Main thread only, like the pools' owners.
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterPoolLua(engine::lua::Registry& r);

}  // namespace angler
