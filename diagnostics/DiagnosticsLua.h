// DiagnosticsLua: the diagnostics tools as the scripts see them under CS:
//   CS.ProfilerUtils: BeginWatch(key), BeginRestart(key), EndWatch(key[, customLogInfo, writeToFile])
//     -> {costMemory, costTime, gcMemory}, EndWatchPrint(key[, styleStr, customLogInfo,
//     writeToFile]), WatchPerformance([outputStr,] callback), BeginRecordTime(key),
//     EndRecordTime([printLog]) -> text, BeginSample(name), Dump() -> text
//   CS.Monitor (component): AddBatteryMon(f(status, level)), RemoveBatteryMon(id), StopBatteryMon(),
//     AddPing(f(ms)[, timeout()]), RemovePing(id), StopPing(), AddTrackNetwork(f(reachability)),
//     RemoveTrackNetwork(id), StopTrackNetwork(); CS.Monitor.PingWatchIP
//   CS.Fps (component): GetBloomHandle(); showOtherInfo, updateInterval, txtInfo
// The player program adds RegisterDiagnosticsLua once (engine::lua::Registry::Global().Add) before
// the Lua states that need it are made.
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterDiagnosticsLua(engine::lua::Registry& r);

}  // namespace angler
