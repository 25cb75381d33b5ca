// UiLua: this folder's classes as the scripts see them, registered once by
// InstallUiLauncherServices (PhysicUtil registers itself, InstallPhysicUtilLauncherServices):
//   CS.UI.FindTransform(parent, name), FindTransformByPath(parent, {names}), FindSceneObject,
//     FindSceneObjectByPath, FindComponentByType(parent, name, CS.Type), FindComponentByTypeName
//     (parent, name, "Type"), FindComponentByPathAndType, FindComponentByPathAndTypeName; parent is a
//     scene object or a transform (anything else, nil or a destroyed object gives nil)
//   CS.UIHelper: every member (the XYZ getters return three numbers), .INVALIDID; CS.TweenHelper:
//     the eight tweens, each returning a CS.Tweener (nil when nothing started) with SetEase (CS.Ease
//     numbers), SetDelay, SetAutoKill, SetRecyclable, SetId, OnComplete, OnKill (each returning the
//     tween again), Play, Pause, Kill([complete]), IsActive, IsPlaying, IsComplete, Duration
//   CS.ColliderCollision: OnCollEnter/OnCollStay/OnCollExit(function(collision)),
//     OnTrigEnter/OnTrigStay/OnTrigExit(function(otherCollider)); nil empties a slot
//   CS.SceneObjectAlign: .Space, :Repos(), CS.SceneObjectAlign.Clear(), .Min, .Max
//   CS.SceneObjectContainer: :Get(CS.Type[, ct, bLessThan]) -> nil or an array of
//     CS.ComponentWithTag (.Tag, .Object); CS.ComponentTag holds the tag numbers
// Main thread only, like the classes themselves.
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterUiLua(engine::lua::Registry& r);

}  // namespace angler
