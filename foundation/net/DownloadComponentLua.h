// DownloadComponentLua: the download component under CS for scripts:
//   CS.DownloadComponent (a component type): Paused, Timeout, FlushSize (read, write);
//   TotalAgentCount, FreeAgentCount, WorkingAgentCount, WaitingTaskCount, CurrentSpeed;
//   AddDownloadAgentHelper(i), RemoveDownloadAgentHelper(i), AddDownload(path, uri[, tag][, priority]
//   [, userData]) (a text after the address is the tag, then a whole number the priority, anything
//   else the user data), RemoveDownload(id), RemoveDownloads(tag), RemoveAllDownloads(),
//   GetDownloadInfo(id), GetDownloadInfos(tag), GetAllDownloadInfos() (TaskInfo records), and
//   EventComponent, the CS.EventComponent on "DownloadMgr" (PoolLua.h) that delivers the download
//   events: Subscribe(eventId, function(sender, e) end), Unsubscribe(eventId, sameFunction).
//   CS.DownloadStartEventArgs.EventId, ...Update..., ...Success..., ...Failure...: the event ids;
//   an event record reads SerialId, DownloadPath, DownloadUri, CurrentLength, ErrorMessage,
//   UserData and Id, during its handler only (the record goes back to the reference pool after).
// Invalid arguments are script errors with the manager's texts; transfer failures reach only the
// failure event.
// Main thread only. Does not expose the manager apart from its component.
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterDownloadComponentLua(engine::lua::Registry& r);

}  // namespace angler
