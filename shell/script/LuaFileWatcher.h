// LuaFileWatcher: the development hot-reload hook. CreateLuaFileWatcher keeps the state's global
// `hotfix`; LuaAlterFileOnChanged turns a changed script file's path into a module name and calls
// it. Nothing in the system calls these: they are the entry points for a development file watcher,
// which is not part of the system. Main thread only.
#pragma once

#include <string>

#include "engine/lua/Lua.h"

namespace angler {

class LuaFileWatcher {
public:
    static void CreateLuaFileWatcher(engine::lua::LuaState* luaEnv);
    // vmx/ui/panel.lua.txt below a folder "Res" gives "vmx.ui.panel". Answers whether the reload
    // function ran.
    static bool LuaAlterFileOnChanged(const void* obj, const std::string& strPath);
    // The module name LuaAlterFileOnChanged would hand over.
    static std::string ModuleNameOf(const std::string& strPath);
    static const engine::lua::LuaFunction& ReloadFunction();
    static void Reset();
};

}  // namespace angler
