// UiLua: this folder's classes as the scripts see them, registered once by
// InstallUiLauncherServices (PhysicUtil registers itself, InstallPhysicUtilLauncherServices):
//   CS.UI.FindTransform(parent, name), FindTransformByPath(parent, {names}), FindSceneObject,
//     FindSceneObjectByPath, FindComponentByType(parent, name, CS.Type), FindComponentByTypeName
//     (parent, name, "Type"), FindComponentByPathAndType, FindComponentByPathAndTypeName; parent is a
//     scene object or a transform (anything else, nil or a destroyed object gives nil)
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
