// ZipUtilsLua: CS.ZipUtils.UnzipAsync(zip, dest, begin, progress, complete, failure) for scripts; the
// answer is a routine the script runs (yield it from a script routine, or hand it to a component).
// Registration is start-up work on the main thread. Does not: run the routine itself.
#pragma once

#include "engine/lua/Lua.h"

namespace angler {

void RegisterZipUtilsLua(engine::lua::Registry& r);

}  // namespace angler
