// LuaFileWatcher: path to module name, and the call of the kept `hotfix`.
#include "shell/script/LuaFileWatcher.h"

#include <algorithm>

namespace angler {

namespace {
engine::lua::LuaFunction& Slot() {
    static engine::lua::LuaFunction f;
    return f;
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}
}  // namespace

void LuaFileWatcher::CreateLuaFileWatcher(engine::lua::LuaState* luaEnv) {
    if (luaEnv == nullptr || luaEnv->IsDisposed()) {
        Slot().Reset();
        return;
    }
    Slot() = luaEnv->Globals().RawGet<engine::lua::LuaFunction>("hotfix");
}

std::string LuaFileWatcher::ModuleNameOf(const std::string& strPath) {
    std::string path = strPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    ReplaceAll(path, ".lua.txt", "");
    size_t res = path.find("Res");
    if (res != std::string::npos) path = path.substr(std::min(path.size(), res + 4));  // "Res" and its separator
    std::replace(path.begin(), path.end(), '/', '.');
    return path;
}

bool LuaFileWatcher::LuaAlterFileOnChanged(const void*, const std::string& strPath) {
    if (!Slot().IsValid()) return false;
    return Slot().Invoke(ModuleNameOf(strPath));
}

const engine::lua::LuaFunction& LuaFileWatcher::ReloadFunction() { return Slot(); }

void LuaFileWatcher::Reset() { Slot().Reset(); }

}  // namespace angler
