// Script face of the bundle version manager under CS: BundleResourceDownloadMan (reached through
// CS.BundleResourceDownloadMan.Instance), DownloadUtils' log helpers, DownloadEnum.Error_Type, the
// download argument records and the journal. Registered by InstallBundleDownloadServices.
// Does not: keep Lua callbacks beyond the manager's own slots.
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {
void RegisterBundleResourceDownloadManLua(engine::lua::Registry& r);
}
