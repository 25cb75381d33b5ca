// LauncherState: the launcher's process-wide values that other parts of the system read and write
// without seeing the launcher component itself:
//   EnableDovAsset  true (default): the asset patch system answers load-type questions; false: the
//                   bundle version manager does. Read afresh by every question; scripts change it.
//   CommandLine     the decoded "AppConfig:" text handed to every new Lua state.
// `Launcher` (shell/Launcher.h) exposes both under its own name; the Lua host, the packed Lua cache
// and the resource loaders include this small header instead.
// Main thread only. Does not: decode the command line (the launcher does).
#pragma once

#include <string>

namespace angler {

class LauncherState {
public:
    static bool EnableDovAsset();
    static void SetEnableDovAsset(bool enable);
    static const std::string& CommandLine();
    static void SetCommandLine(std::string text);
    static void Reset();  // tests: back to true and empty
};

}  // namespace angler
