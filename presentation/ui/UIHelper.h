// UIHelper: static helpers that take any engine object (a scene object, its transform, a 2D layout
// transform or any other component) and resolve from it the transform, the 2D layout transform or
// a widget, to read or write placement and layout values as separate numbers and to set a button's
// one script listener. A missing or destroyed object gives null, zeros or no effect, never an error.
// Transform resolution: a transform is itself; a scene object gives its transform; any other
// component gives its object's transform; anything else (an asset) gives null. Layout resolution:
// a RectTransform is itself; a scene object or any other component gives its object's
// RectTransform (null without one: a plain 3D object has none); anything else null.
// INVALIDID (-1 unless a script changes it) is the instance id reported for a missing object.
// Main thread only. Does not: keep state besides INVALIDID, create missing components, keep a
// quaternion unnormalised (the engine's Transform keeps unit rotations).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace angler {

class UIHelper {
public:
    using ComponentLookup = engine::Ref<engine::Component> (*)(const engine::GameObject&);

    static inline int32_t INVALIDID = -1;

    static int32_t GetInstanceID(const engine::Ref<engine::Object>& uObject);
    static engine::Ref<engine::Transform> GetTransform(const engine::Ref<engine::Object>& uObject);
    static engine::Ref<engine::RectTransform> GetRectTransform(const engine::Ref<engine::Object>& uObject);
    static engine::Ref<engine::Component> GetComponent(const engine::Ref<engine::Object>& uObject, ComponentLookup type);
    static engine::Ref<engine::Text> GetTextComponent(const engine::Ref<engine::Object>& uObject);
    static engine::Ref<engine::Button> GetButtonComponent(const engine::Ref<engine::Object>& uObject);
    static engine::Ref<engine::Image> GetImageComponent(const engine::Ref<engine::Object>& uObject);
    static engine::Ref<engine::RawImage> GetRawImageComponent(const engine::Ref<engine::Object>& uObject);

    // Removes every run-time click listener of the button, then adds action: one script listener.
    static void AddButtonListener(const engine::Ref<engine::Object>& uObject, std::function<void()> action);
    static void RemoveButtonListener(const engine::Ref<engine::Object>& uObject, bool isIncludeChildren);
    static void ClearAll(const engine::Ref<engine::Object>& uObject) { RemoveButtonListener(uObject, true); }

    static void SetSizeDelta(const engine::Ref<engine::Object>& uObject, float x, float y);
    static void SetAnchorMin(const engine::Ref<engine::Object>& uObject, float x, float y);
    static void SetAnchorMax(const engine::Ref<engine::Object>& uObject, float x, float y);
    static void SetAnchoredPosition(const engine::Ref<engine::Object>& uObject, float x, float y);
    static void SetPivot(const engine::Ref<engine::Object>& uObject, float x, float y);
    static void SetOffsetMin(const engine::Ref<engine::Object>& uObject, float x, float y);
    static void SetOffsetMax(const engine::Ref<engine::Object>& uObject, float x, float y);

    static void SetParent(const engine::Ref<engine::Object>& child, const engine::Ref<engine::Object>& parent,
                          bool worldPositionStays = true);
    static void SetLocalPositionXYZ(const engine::Ref<engine::Object>& obj, float x, float y, float z);
    static void SetPositionXYZ(const engine::Ref<engine::Object>& obj, float x, float y, float z);
    static void SetLocalScaleXYZ(const engine::Ref<engine::Object>& obj, float x, float y, float z);
    static void SetLocalScale(const engine::Ref<engine::Object>& obj, float scale) {
        SetLocalScaleXYZ(obj, scale, scale, scale);
    }
    static void SetLocalRotationXYZ(const engine::Ref<engine::Object>& obj, float x, float y, float z);
    static void SetRotationXYZ(const engine::Ref<engine::Object>& obj, float x, float y, float z);
    static void SetLocalRotationXYZW(const engine::Ref<engine::Object>& obj, float x, float y, float z, float w);
    static void SetRotationXYZW(const engine::Ref<engine::Object>& obj, float x, float y, float z, float w);

    // (0, 0, 0) when no transform resolves.
    static engine::Vector3 GetPositionXYZ(const engine::Ref<engine::Object>& obj);
    static engine::Vector3 GetLocalPositionXYZ(const engine::Ref<engine::Object>& obj);
    static engine::Vector3 GetEulerAnglesXYZ(const engine::Ref<engine::Object>& obj);
    static engine::Vector3 GetLocalEulerAnglesXYZ(const engine::Ref<engine::Object>& obj);
    static engine::Vector3 GetLocalScaleXYZ(const engine::Ref<engine::Object>& obj);
};

}  // namespace angler
