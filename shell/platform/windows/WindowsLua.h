// WindowsLua: CS.WinNativeAPI (every entry point and constant, and WinNativeAPI.RECT with its four
// fields), CS.WindowsUtils and CS.AspectRatioController for scripts. Window handles, procedures
// and message parameters travel as integers. The argument lists of RunCommand and
// RunProcessCommand are a table of texts (one text is one argument, never split).
// Registration is start-up work on the main thread (Launcher::RegisterLua adds it).
// Does not: let scripts hand in window procedures (a procedure is a native address, read as a number).
#pragma once

#include "engine/lua/Lua.h"

namespace angler {

void RegisterWindowsLua(engine::lua::Registry& r);

}  // namespace angler
