// FishComponentsLua: the fish components as the scripts see them (RegisterFishingLua adds them):
//   CS.FishColorProperty: :Translate([type, onComplete, delay]), :Recover(), :FrozenOnOff(on),
//     .Color, .Alpha, .Translated, .IsNoRecycle, .discoloration, and the editor fields;
//     CS.FishColorProperty.Clear(); CS.RendererType, CS.Discoloration hold the numbers
//   CS.FishFollow: :SetTarget(transform or {x, y, z}), :SetTarget2(...), :Recover(); fields
//     length, lockZ, worldMax, worldUp, z, target, target2, follow, link, linkPos, and the events
//     OnTargetOutScreen / OnTarget2OutScreen (function(follower, point), nil to empty)
//   CS.FishShadow (nothing to call: it sizes its image on Start)
//   CS.FishSignalReceiver: :AddReceiver(fn), :RemoveReceiver(fn) (the same function), :RemoveAllReceiver(),
//     :OnReceive(text)
//   CS.FishingCG: AddNode(camera, priority, order, value), RemoveNode(camera), .cgManager,
//     :Add2Dict, :Sort, :AwakeEditor, .CameraData, .CameraStack (the stack back to front, a copy);
//     CS.FishingCGNode: :AddCamera, :RemoveCamera, :EditorAddCamera, .CameraData, .Priority,
//     .Order, .OrderValue; CS.CameraPriority, CS.CameraOrder hold the numbers
// Main thread only.
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterFishComponentsLua(engine::lua::Registry& r);

}  // namespace angler
