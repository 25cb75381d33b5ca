// Script face of the bundle version manager under CS: BundleResourceDownloadMan (reached through
// CS.BundleResourceDownloadMan.Instance, with its downloader m_Downloader, its two argument slots
// m_SuccessAction and m_FailureAction, m_TaskDoingInfoLst of the task pool's TaskInfo records and the
// journal m_VersionMd5Base),
// DownloadUtils' log helpers, DownloadEnum.Error_Type, the download argument records (DownloadArgs),
// the download handler (ChannelDownloadHandler: AsReceiveFile, AsReceiveData), and the
// lists (VersionBase, VersionUpdateInfo, VersionMd5Base, VersionBaseLua.cpp).
// Registered by InstallBundleDownloadServices. Main thread, like the manager.
// Does not: keep Lua callbacks beyond the manager's own slots, or hand scripts a downloader that
// outlives Shutdown (a kept m_Downloader face answers as if there were none).
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {
void RegisterBundleResourceDownloadManLua(engine::lua::Registry& r);
void RegisterVersionListsLua(engine::lua::Registry& r);  // VersionBaseLua.cpp
}
