// FishComponentsLua: the fish components as the scripts see them (RegisterFishingLua adds them):
//   CS.FishFollow: :SetTarget(transform or {x, y, z}), :SetTarget2(...), :Recover(); fields
//     length, lockZ, worldMax, worldUp, z, target, target2, follow, link, linkPos, and the events
//     OnTargetOutScreen / OnTarget2OutScreen (function(follower, point), nil to empty)
//   CS.FishSignalReceiver: :AddReceiver(fn), :RemoveReceiver(fn) (the same function), :RemoveAllReceiver(),
//     :OnReceive(text)
// Main thread only.
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterFishComponentsLua(engine::lua::Registry& r);

}  // namespace angler
