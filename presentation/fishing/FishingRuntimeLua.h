// FishingRuntimeLua: the swim-path player as the scripts see it under CS.FishingRuntime:
//   CS.FishingRuntime.Create(root, fileName[, isLockRotation, offset, xReverse, yReverse, autoFix])
//   CS.FishingRuntime.Warmup(), CS.FishingRuntime.Clear()
//   player:SetDuration(t), :Pause(), :Resume(), :SetSpeed(v), :Kill(),
//   player:RegisterEvent(tag, function(arg) ... end), :UnRegisterEvent(tag), player.IsNoRecycle
// It registers the fish components too (FishComponentsLua.h).
// The layer that starts the presentation adds RegisterFishingLua once
// (engine::lua::Registry::Global().Add) before the Lua states that need it are made.
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterFishingLua(engine::lua::Registry& r);

}  // namespace angler
