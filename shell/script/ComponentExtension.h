// ComponentExtension: extension operations on scene objects, components and transforms, for the
// host (GetOrAddComponent, InScene) and for scripts as methods of those objects (and as
// CS.ComponentExtension.Op(obj, ...)). Also the scene shortcuts of GameEngine::Utility (SetParent
// with a reset placement, FileExists).
// Vectors on the ground plane: a 2D point (x, y) is the 3D point (x, 0, y).
// Main thread only. Does not: keep the shared transform list the layer walk once needed (the walk
// is recursive here), or copy particles (the stand-in engine has none yet).
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace angler {

class ComponentExtension {
public:
    using TF = engine::Transform;

    template <class T>
    static engine::Ref<T> GetOrAddComponent(const engine::Component& c) {
        engine::GameObject* g = c.gameObject().get();
        if (!g) return {};
        if (auto found = g->GetComponent<T>()) return found;
        return g->AddComponent<T>();
    }
    // True when the object belongs to a loaded scene with a name.
    static bool InScene(const engine::GameObject& g);
    // The object and every descendant, inactive ones included.
    static void SetLayerRecursively(engine::GameObject& g, int layer);

    static engine::Vector2 ToVector2(engine::Vector3 v) { return {v.x, v.z}; }
    static engine::Vector3 ToVector3(engine::Vector2 v, float height = 0) { return {v.x, height, v.y}; }

    static void SetPositionX(TF& t, float v);
    static void SetPositionY(TF& t, float v);
    static void SetPositionZ(TF& t, float v);
    static void AddPositionX(TF& t, float d);
    static void AddPositionY(TF& t, float d);
    static void AddPositionZ(TF& t, float d);
    static void SetLocalPositionX(TF& t, float v);
    static void SetLocalPositionY(TF& t, float v);
    static void SetLocalPositionZ(TF& t, float v);
    static void AddLocalPositionX(TF& t, float d);
    static void AddLocalPositionY(TF& t, float d);
    static void AddLocalPositionZ(TF& t, float d);
    static void SetLocalScaleX(TF& t, float v);
    static void SetLocalScaleY(TF& t, float v);
    static void SetLocalScaleZ(TF& t, float v);
    static void SetLocalScale(TF& t, float x, float y, float z);
    static void AddLocalScaleX(TF& t, float d);
    static void AddLocalScaleY(TF& t, float d);
    static void AddLocalScaleZ(TF& t, float d);
    // Turns the transform to face the ground point; a zero direction leaves it as it is.
    static void LookAt2D(TF& t, engine::Vector2 point);

    // GameEngine::Utility's scene shortcuts: the transform under the parent with position (0, 0, 0),
    // no rotation and scale (1, 1, 1); a missing one warns "SetParent from is null" or "SetParent
    // parent is null" (in that order of checks) and nothing changes.
    static void UtilitySetParent(TF* transform, TF* parent);
};

}  // namespace angler
