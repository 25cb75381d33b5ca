// UILua: registration of the interface widgets (see UILua.h).
#include "engine/ui/UILua.h"

#include <functional>

#include "engine/lua/LuaMath.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::lua {

// Each property is a pair of small lambdas that forward to the widget's own getter and setter, so
// a write from a script has the same side effects as one from C++, such as RectTransform moving
// the Transforms below it. Graphic is described before Image, RawImage and Text, which name it as
// their base.
void RegisterUILua(Registry& r) {
    // Sprite has no members of its own here. It is registered so that scripts can hold one and
    // hand it to Image.sprite.
    r.Class<Sprite>("Sprite").Base<Object>();

    // The getters return vectors by value, so a script changes a field by assigning a whole new
    // value, for example sizeDelta = {x = 30, y = 40}. rect has no setter because it is derived
    // from the parent, the anchors, the pivot and sizeDelta.
    r.Class<RectTransform>("RectTransform")
        .Base<Component>()
        .ComponentType()
        .InstanceProperty(
            "anchorMin", [](const RectTransform& t) { return t.anchorMin(); },
            [](RectTransform& t, Vector2 v) { t.SetAnchorMin(v); })
        .InstanceProperty(
            "anchorMax", [](const RectTransform& t) { return t.anchorMax(); },
            [](RectTransform& t, Vector2 v) { t.SetAnchorMax(v); })
        .InstanceProperty(
            "pivot", [](const RectTransform& t) { return t.pivot(); }, [](RectTransform& t, Vector2 v) { t.SetPivot(v); })
        .InstanceProperty(
            "anchoredPosition", [](const RectTransform& t) { return t.anchoredPosition(); },
            [](RectTransform& t, Vector2 v) { t.SetAnchoredPosition(v); })
        .InstanceProperty(
            "sizeDelta", [](const RectTransform& t) { return t.sizeDelta(); },
            [](RectTransform& t, Vector2 v) { t.SetSizeDelta(v); })
        .InstanceProperty(
            "offsetMin", [](const RectTransform& t) { return t.offsetMin(); },
            [](RectTransform& t, Vector2 v) { t.SetOffsetMin(v); })
        .InstanceProperty(
            "offsetMax", [](const RectTransform& t) { return t.offsetMax(); },
            [](RectTransform& t, Vector2 v) { t.SetOffsetMax(v); })
        .InstanceProperty("rect", [](const RectTransform& t) { return t.rect(); });

    // The camera arrives as a plain pointer and is wrapped in a Ref before the canvas gets it. The
    // lookups isRootCanvas and rootCanvas are not offered to scripts here.
    r.Class<Canvas>("Canvas")
        .Base<Component>()
        .ComponentType()
        .InstanceProperty(
            "renderMode", [](const Canvas& c) { return c.renderMode(); }, [](Canvas& c, RenderMode m) { c.SetRenderMode(m); })
        .InstanceProperty(
            "sortingOrder", [](const Canvas& c) { return c.sortingOrder(); }, [](Canvas& c, int o) { c.SetSortingOrder(o); })
        .InstanceProperty(
            "planeDistance", [](const Canvas& c) { return c.planeDistance(); },
            [](Canvas& c, float d) { c.SetPlaneDistance(d); })
        .InstanceProperty(
            "scaleFactor", [](const Canvas& c) { return c.scaleFactor(); }, [](Canvas& c, float s) { c.SetScaleFactor(s); })
        .InstanceProperty(
            "worldCamera", [](const Canvas& c) { return c.worldCamera(); },
            [](Canvas& c, Camera* cam) { c.SetWorldCamera(Ref<Camera>(cam)); });

    // The members every drawn widget shares, reached by the derived classes through Base<Graphic>.
    // rectTransform is read-only and is looked up on the object at each read.
    r.Class<Graphic>("Graphic")
        .Base<Component>()
        .ComponentType()
        .InstanceProperty("color", [](const Graphic& g) { return g.color(); }, [](Graphic& g, Color c) { g.SetColor(c); })
        .InstanceProperty(
            "raycastTarget", [](const Graphic& g) { return g.raycastTarget(); },
            [](Graphic& g, bool on) { g.SetRaycastTarget(on); })
        .InstanceProperty(
            "material", [](const Graphic& g) { return g.material(); },
            [](Graphic& g, Material* m) { g.SetMaterial(Ref<Material>(m)); })
        .InstanceProperty("rectTransform", [](const Graphic& g) { return g.rectTransform(); });
    r.Class<Image>("Image")
        .Base<Graphic>()
        .ComponentType()
        .InstanceProperty(
            "fillAmount", [](const Image& i) { return i.fillAmount(); }, [](Image& i, float f) { i.SetFillAmount(f); })
        .InstanceProperty(
            "sprite", [](const Image& i) { return i.sprite(); }, [](Image& i, Sprite* s) { i.SetSprite(Ref<Sprite>(s)); });
    // The texture is typed as Object, as in the widget itself, so a Texture2D and a RenderTexture
    // both fit through the same property.
    r.Class<RawImage>("RawImage")
        .Base<Graphic>()
        .ComponentType()
        .InstanceProperty("uvRect", [](const RawImage& i) { return i.uvRect(); }, [](RawImage& i, Rect u) { i.SetUvRect(u); })
        .InstanceProperty(
            "texture", [](const RawImage& i) { return i.texture(); },
            [](RawImage& i, Object* t) { i.SetTexture(Ref<Object>(t)); });
    r.Class<Text>("Text")
        .Base<Graphic>()
        .ComponentType()
        .InstanceProperty("text", [](const Text& t) { return t.text(); }, [](Text& t, std::string s) { t.SetText(std::move(s)); })
        .InstanceProperty("fontSize", [](const Text& t) { return t.fontSize(); }, [](Text& t, int s) { t.SetFontSize(s); });

    // The script name UIEvent stands for the button's argument-free event only. A UIEvent with
    // other arguments is a different C++ type and would need its own registration. AddListener
    // answers the id that RemoveListener takes. Persistent listeners cannot be added or removed
    // from here, yet Invoke runs them. RemoveAllListeners also drops run-time listeners that C++
    // code added.
    r.Class<Button::ButtonClickedEvent>("UIEvent")
        .Method("AddListener",
                [](Button::ButtonClickedEvent& e, std::function<void()> f) { return e.AddListener(std::move(f)); })
        .Method("RemoveListener", [](Button::ButtonClickedEvent& e, int id) { return e.RemoveListener(id); })
        .Method("RemoveAllListeners", [](Button::ButtonClickedEvent& e) { e.RemoveAllListeners(); })
        .Method("Invoke", [](const Button::ButtonClickedEvent& e) { e.Invoke(); });
    // Button derives from Component, not Graphic, so it has no color or material. onClick hands
    // out the shared event rather than a reference into the button, which is what lets a script
    // keep it. Press answers false, and runs nothing, when the button is inactive, disabled or not
    // interactable.
    r.Class<Button>("Button")
        .Base<Component>()
        .ComponentType()
        .InstanceProperty(
            "interactable", [](const Button& b) { return b.interactable(); }, [](Button& b, bool on) { b.SetInteractable(on); })
        .InstanceProperty("onClick", [](const Button& b) { return b.onClickShared(); })
        .Method("Press", [](Button& b) { return b.Press(); });
}

}  // namespace engine::lua
