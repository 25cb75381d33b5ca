// EngineLua: registration of the engine's object classes (see EngineLua.h).
#include "engine/lua/EngineLua.h"

#include "engine/core/Events.h"
#include "engine/core/Object.h"
#include "engine/lua/LuaMath.h"
#include "engine/render/RenderLua.h"
#include "engine/ui/UILua.h"

namespace engine::lua {

void RegisterEngineLua(Registry& r) {
    r.Class<Object>("Object")
        .Method("GetInstanceID", &Object::GetInstanceID)
        .InstanceProperty(
            "name", [](const Object& o) { return o.name(); }, [](Object& o, std::string n) { o.SetName(std::move(n)); })
        .Function("Destroy", [](Object* o, std::optional<float> delay) {
            if (o) Object::Destroy(Ref<Object>(o), delay.value_or(0.0f));
        })
        .Function("DestroyImmediate", [](Object* o) {
            if (o) Object::DestroyImmediate(Ref<Object>(o));
        })
        .Function("DontDestroyOnLoad", [](Object* o) {
            if (o) Object::DontDestroyOnLoad(Ref<Object>(o));
        });

    r.Class<Component>("Component")
        .Base<Object>()
        .InstanceProperty("gameObject", [](const Component& c) { return c.gameObject(); })
        .InstanceProperty("transform", [](const Component& c) { return c.transform(); })
        .InstanceProperty(
            "enabled", [](const Component& c) { return c.enabled(); }, [](Component& c, bool e) { c.SetEnabled(e); })
        .InstanceProperty("isActiveAndEnabled", [](const Component& c) { return c.isActiveAndEnabled(); })
        .Method("CompareTag", [](const Component& c, std::string_view tag) { return c.CompareTag(tag); })
        .Method("GetComponent", [](const Component& c, HostClass cls) -> Ref<Component> {
            Ref<GameObject> g = c.gameObject();
            if (!g || cls.info->getComponent == nullptr) return {};
            return cls.info->getComponent(*g);
        });

    r.Class<Transform>("Transform")
        .Base<Component>()
        .ComponentType()
        .InstanceProperty("parent", [](const Transform& t) { return t.parent(); })
        .InstanceProperty("childCount", [](const Transform& t) { return t.childCount(); })
        .InstanceProperty("root", [](const Transform& t) { return t.root(); })
        .Method("GetChild", [](const Transform& t, int i) { return t.GetChild(i); })
        .Method("SetParent", [](Transform& t, Transform* parent, std::optional<bool> worldPositionStays) {
            return t.SetParent(Ref<Transform>(parent), worldPositionStays.value_or(true));
        })
        .Method("Find", [](const Transform& t, std::string_view path) { return t.Find(path); })
        .InstanceProperty(
            "localPosition", [](const Transform& t) { return t.localPosition(); },
            [](Transform& t, Vector3 p) { t.SetLocalPosition(p); })
        .InstanceProperty(
            "position", [](const Transform& t) { return t.position(); }, [](Transform& t, Vector3 p) { t.SetPosition(p); })
        .InstanceProperty(
            "localScale", [](const Transform& t) { return t.localScale(); },
            [](Transform& t, Vector3 s) { t.SetLocalScale(s); })
        .InstanceProperty(
            "localEulerAngles", [](const Transform& t) { return t.localEulerAngles(); },
            [](Transform& t, Vector3 e) { t.SetLocalEulerAngles(e); })
        .InstanceProperty(
            "localRotation", [](const Transform& t) { return t.localRotation(); },
            [](Transform& t, Quaternion q) { t.SetLocalRotation(q); })
        .Method("Translate", [](Transform& t, Vector3 d) { t.Translate(d); })
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex);

    r.Class<GameObject>("GameObject")
        .Base<Object>()
        .Function("New", [](std::optional<std::string> name) {
            return GameObject::Create(name.value_or("New Game Object"));
        })
        .Function("Find", [](std::string_view nameOrPath) { return GameObject::Find(nameOrPath); })
        .InstanceProperty("transform", [](const GameObject& g) { return g.transform(); })
        .InstanceProperty("activeSelf", [](const GameObject& g) { return g.activeSelf(); })
        .InstanceProperty("activeInHierarchy", [](const GameObject& g) { return g.activeInHierarchy(); })
        .InstanceProperty(
            "layer", [](const GameObject& g) { return g.layer(); }, [](GameObject& g, int l) { g.SetLayer(l); })
        .InstanceProperty(
            "tag", [](const GameObject& g) { return g.tag(); }, [](GameObject& g, std::string t) { g.SetTag(std::move(t)); })
        .Method("SetActive", &GameObject::SetActive)
        .Method("AddComponent",
                [](GameObject& g, HostClass cls) -> Ref<Component> {
                    if (cls.info->addComponent == nullptr) {
                        throw LuaArgError(cls.info->name + " is not a component type scripts can add");
                    }
                    return cls.info->addComponent(g);
                })
        .Method("GetComponent",
                [](const GameObject& g, HostClass cls) -> Ref<Component> {
                    return cls.info->getComponent ? cls.info->getComponent(g) : Ref<Component>{};
                })
        .Method("CompareTag", [](const GameObject& g, std::string_view tag) { return g.CompareTag(tag); });

    // The records of the raised engine messages (engine/core/Events.h), read-only for scripts;
    // collision records travel as shared copies.
    r.Class<Collider>("Collider").Base<Component>().ComponentType();
    r.Class<Collider2D>("Collider2D").Base<Component>().ComponentType();
    r.Class<Joint2D>("Joint2D").Base<Component>().ComponentType().Field("breakForce", &Joint2D::breakForce);
    r.Class<RenderTexture>("RenderTexture")
        .Base<Object>()
        .InstanceProperty("width", [](const RenderTexture& t) { return t.width; })
        .InstanceProperty("height", [](const RenderTexture& t) { return t.height; });
    r.Class<Collision>("Collision")
        .InstanceProperty("collider", [](const Collision& c) { return c.collider; })
        .InstanceProperty("gameObject", [](const Collision& c) { return c.gameObject; })
        .InstanceProperty("relativeVelocity", [](const Collision& c) { return c.relativeVelocity; })
        .InstanceProperty("impulse", [](const Collision& c) { return c.impulse; })
        .InstanceProperty("contactCount", [](const Collision& c) { return static_cast<int>(c.contacts.size()); })
        .Method("GetContactPoint", [](const Collision& c, int i) -> Vector3 {
            if (i < 0 || i >= static_cast<int>(c.contacts.size())) throw LuaArgError("contact index out of range");
            return c.contacts[static_cast<size_t>(i)].point;
        });
    r.Class<Collision2D>("Collision2D")
        .InstanceProperty("collider", [](const Collision2D& c) { return c.collider; })
        .InstanceProperty("otherCollider", [](const Collision2D& c) { return c.otherCollider; })
        .InstanceProperty("gameObject", [](const Collision2D& c) { return c.gameObject; })
        .InstanceProperty("relativeVelocity", [](const Collision2D& c) { return c.relativeVelocity; })
        .InstanceProperty("contactCount", [](const Collision2D& c) { return c.contactCount; });

    RegisterRenderLua(r);
    RegisterUILua(r);
}

}  // namespace engine::lua
