// Registration of the diagnostics tools' script-facing members.
#include "diagnostics/DiagnosticsLua.h"

#include <optional>
#include <string>

#include "diagnostics/Fps.h"
#include "diagnostics/Monitor.h"
#include "diagnostics/ProfilerUtils.h"
#include "engine/lua/Lua.h"

namespace angler {

namespace {

// Turns a watch result into a map that reaches Lua as a table. The keys are the names scripts
// read, so renaming one here makes the old name read as nil there.
std::map<std::string, double> ResultTable(const UWatchResult& r) {
    return {{"costMemory", r.costMemory}, {"costTime", r.costTime}, {"gcMemory", r.gcMemory}};
}

}  // namespace

// Binds the tools through small adapters: optional Lua arguments get their defaults here, enums
// cross as integers, and Lua functions are wrapped as C++ callbacks. Function entries take no
// object, while the lambdas given to Method receive the Monitor first.
void RegisterDiagnosticsLua(engine::lua::Registry& r) {
    using engine::lua::LuaFunction;
    r.Class<ProfilerUtils>("ProfilerUtils")
        .Function("BeginWatch", [](std::string key) { ProfilerUtils::BeginWatch(key); })
        .Function("BeginRestart", [](std::string key) { ProfilerUtils::BeginRestart(key); })
        .Function("EndWatch",
                  [](std::string key, std::optional<std::string> info, std::optional<bool> toFile) {
                      // A missing toFile means false, but info is passed on as an optional, so
                      // EndWatch can tell no text from an empty one.
                      return ResultTable(ProfilerUtils::EndWatch(key, info, toFile.value_or(false)));
                  })
        .Function("EndWatchPrint",
                  [](std::string key, std::optional<std::string> style, std::optional<std::string> info,
                     std::optional<bool> toFile) {
                      // Here a missing style does become an empty string, so the callee cannot
                      // tell the two apart, unlike info.
                      return ResultTable(ProfilerUtils::EndWatchPrint(key, style.value_or(""), info,
                                                                      toFile.value_or(false)));
                  })
        .Function("WatchPerformance",
                  [](engine::lua::LuaRef first, std::optional<LuaFunction> second) {
                      // (outputStr, callback) or (callback).
                      if (second) {
                          std::string label;
                          // The label stays empty when there is no state or the value cannot be
                          // pushed; a successful push is matched by the pop below, which keeps the
                          // Lua stack level.
                          if (lua_State* L = first.State(); L && first.Push(L)) {
                              // lua_tostring gives null for a value that is neither string nor
                              // number, for example a table, and the label then stays empty. The
                              // text is copied before the pop because the pointer is only
                              // guaranteed while the value is on the stack.
                              if (const char* s = lua_tostring(L, -1)) label = s;
                              lua_pop(L, 1);
                          }
                          LuaFunction cb = *second;
                          ProfilerUtils::WatchPerformance(label, [cb] { cb.Invoke(); });
                      } else {
                          // With a single argument the first one is itself the function, so it is
                          // converted rather than read as a label.
                          LuaFunction cb(first);
                          ProfilerUtils::WatchPerformance([cb] { cb.Invoke(); });
                      }
                  })
        .Function("BeginRecordTime", [](std::string key) { ProfilerUtils::BeginRecordTime(key); })
        .Function(
            "EndRecordTime",
            [](std::optional<bool> print) { return ProfilerUtils::EndRecordTime(print.value_or(true)); })
        .Function("BeginSample", [](std::string name) { ProfilerUtils::BeginSample(name); })
        .Function("Dump", [] { return ProfilerUtils::Dump(); });

    r.Class<Monitor>("Monitor")
        .Base<engine::Component>()
        .ComponentType()
        .Method("AddBatteryMon",
                [](Monitor& m, LuaFunction f) {
                    // The function is captured by value because the callback is kept by the
                    // monitor and runs after this adapter has returned; a reference to the
                    // parameter would dangle.
                    return m.AddBatteryMon(
                        [f](engine::BatteryStatus s, float v) { f.Invoke(static_cast<int>(s), v); });
                })
        .Method("RemoveBatteryMon", &Monitor::RemoveBatteryMon)
        .Method("StopBatteryMon", &Monitor::StopBatteryMon)
        .Method("AddPing",
                [](Monitor& m, LuaFunction f, std::optional<LuaFunction> timeout) {
                    Monitor::TimeoutFunc onTimeout;
                    // Without a timeout function onTimeout stays empty and is passed on that way.
                    // Wrapping regardless would dereference an empty optional.
                    if (timeout) onTimeout = [t = *timeout] { t.Invoke(); };
                    return m.AddPing([f](int ms) { f.Invoke(ms); }, std::move(onTimeout));
                })
        .Method("RemovePing", &Monitor::RemovePing)
        .Method("StopPing", &Monitor::StopPing)
        .Method("AddTrackNetwork",
                [](Monitor& m, std::optional<LuaFunction> f) {
                    Monitor::NetworkFunc fn;
                    // A script may start tracking without a callback: fn is then empty, and
                    // AddTrackNetwork is still called.
                    if (f) fn = [g = *f](engine::NetworkReachability n) { g.Invoke(static_cast<int>(n)); };
                    return m.AddTrackNetwork(std::move(fn));
                })
        .Method("RemoveTrackNetwork", &Monitor::RemoveTrackNetwork)
        .Method("StopTrackNetwork", &Monitor::StopTrackNetwork)
        .Variable("PingWatchIP", &Monitor::PingWatchIP);

    // GetBloomHandle is called on the class without an instance, while the three fields belong to
    // one Fps component.
    r.Class<Fps>("Fps")
        .Base<engine::Component>()
        .ComponentType()
        .Function("GetBloomHandle", [] { return Fps::GetBloomHandle(); })
        .Field("showOtherInfo", &Fps::showOtherInfo)
        .Field("updateInterval", &Fps::updateInterval)
        .Field("txtInfo", &Fps::txtInfo);
}

}  // namespace angler
