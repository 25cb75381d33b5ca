// SceneObjectExtend: operations on one scene object that scripts call as methods of that object
// (CS.SceneObjectExtend.Op(obj, ...) and obj:Op(...)): its timer, its place in the hierarchy, the
// size of its rectangle placement, one-, two- and three-component position setters, clone and
// destroy. A missing object (none or destroyed) is an error raised to the script
// (std::invalid_argument) in every operation but GetChildByName, RemoveChildByName and AddChild,
// which do nothing for it; the size setters need a RectTransform and raise without one.
// No state. Main thread only. Does not: lay out children or keep anything it destroys.
#pragma once

#include <string>
#include <tuple>

#include "engine/core/Object.h"

namespace angler {

class SceneObjectExtend {
public:
    using GO = engine::Ref<engine::GameObject>;

    static void StopTimer(const GO& obj, bool cleanUp);
    static void PauseTimer(const GO& obj);
    static void ResumeTimer(const GO& obj);
    static GO GetParent(const GO& obj);
    // A child by name, or for "a/b" the descendant reached child by child; none when not found.
    static GO GetChildByName(const GO& obj, const std::string* name);
    static void RemoveFromParent(const GO& obj);
    static void RemoveChildByName(const GO& obj, const std::string* name);
    static void AddChild(const GO& obj, const GO& child);
    static void RemoveAllChildren(const GO& obj);
    static std::tuple<float, float> GetContentSize(const GO& obj);
    static void SetContentSize(const GO& obj, float width, float height);
    static void SetContentWidth(const GO& obj, float width);
    static void SetContentHeight(const GO& obj, float height);
    static std::tuple<float, float, float, float> GetContentRect(const GO& obj);
    static void SetLocalScale(const GO& obj, float scale);
    static void SetLocalPosition(const GO& obj, float x, float y, float z);
    static void SetLocalPositionX(const GO& obj, float v);
    static void SetLocalPositionY(const GO& obj, float v);
    static void SetLocalPositionZ(const GO& obj, float v);
    static void SetLocalPositionXY(const GO& obj, float x, float y);
    static void SetLocalPositionXZ(const GO& obj, float x, float z);
    static void SetLocalPositionYZ(const GO& obj, float y, float z);
    static void SetPosition(const GO& obj, float x, float y, float z);
    static void SetPositionX(const GO& obj, float v);
    static void SetPositionY(const GO& obj, float v);
    static void SetPositionZ(const GO& obj, float v);
    static void SetPositionXY(const GO& obj, float x, float y);
    static void SetPositionXZ(const GO& obj, float x, float z);
    static void SetPositionYZ(const GO& obj, float y, float z);
    static GO Clone(const GO& obj);
    static void Destroy(const GO& obj);
    static void DestroyImmediate(const GO& obj);
};

}  // namespace angler
