// ReferencePoolLua: the script-facing side of the reference pool and of the binary helpers,
// described for the binding layer. The shell's start-up adds RegisterReferencePoolLua once; every
// Lua state created after that sees, under CS:
//   ReferencePool (Count, EnableStrictCheck, ClearAll, GetAllReferencePoolInfos, Acquire, Release,
//   Add, Remove, RemoveAll; types are given by name, as GameEngine.Utility.Assembly.GetType finds
//   them), ReferencePoolInfo (read-only record), IReference (Clear),
//   Utility (Compress, Decompress: a Lua string in, the container or data out; nil for empty input;
//   a damaged container raises a Lua error), ByteExtensions.ToKMG.
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterReferencePoolLua(engine::lua::Registry& r);

}  // namespace angler
