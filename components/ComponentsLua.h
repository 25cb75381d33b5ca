// ComponentsLua: the scene components as the scripts see them under CS:
//   CS.ParticleLODController (component): SetLodLevel(level), SyncLOD(level), SetLODByPerformance()
//   CS.ParticleSystemMask (component): targetRectTransform
//   CS.AnimationEventListener (component): AddEvent(animName[, time], f(event)), AddListener(animName,
//     eventName, f), RemoveEvent(animName, time, f), RemoveAllListeners(); the event reaches f as
//     (stringParameter, time, functionName); the same Lua function removes what it added
//   CS.AnimationAdapter (component): Init(winWorld, xReverse, yReverse); desingWorld, winWorld
//   CS.FrameAnimation (component): Play([name]), Stop(), SampleAnimation(player, time); type,
//     samples, playOnAwake, animation, updateMode, speed, isPlaying, frameImage, frameRenderer
//   CS.RenderTextureTemporary (component): GetTemporary(), ReleaseTemporary(); Image, OutCamera,
//     antiAliasing, ColorFormat, depthBuffer
//   CS.TqSwitchMaterial (component): Switch(), ResetNormal(), isSwitch
//   CS.SmoothNormal, CS.TemplateLocalize (components without members)
// The player program adds RegisterComponentsLua once (engine::lua::Registry::Global().Add).
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterComponentsLua(engine::lua::Registry& r);

}  // namespace angler
