// The interface widgets' out-of-line parts: layout companions, canvas lookup, button clicks.
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Ref<RectTransform> Graphic::rectTransform() const { return GetComponent<RectTransform>(); }
Ref<Canvas> Graphic::canvas() const { return GetComponentInParent<Canvas>(); }
void Graphic::Awake() {
    if (GameObject* go = gameObject().get()) RectTransform::Require(*go);
}

bool Canvas::isRootCanvas() const {
    Transform* t = transform().get();
    Transform* p = t ? t->parent().get() : nullptr;
    GameObject* pgo = p ? p->gameObject().get() : nullptr;
    return !pgo || !pgo->GetComponentInParent<Canvas>();
}

Ref<Canvas> Canvas::rootCanvas() const {
    Ref<Canvas> top(const_cast<Canvas*>(this));
    for (Transform* t = transform().get(); t; t = t->parent().get()) {
        if (GameObject* go = t->gameObject().get()) {
            if (auto c = go->GetComponent<Canvas>()) top = c;
        }
    }
    return top;
}

void Canvas::Awake() {
    if (GameObject* go = gameObject().get()) RectTransform::Require(*go);
}

Button::Button(const Button& other) : Component(other), interactable_(other.interactable_) {
    // Persistent listeners belong to the scene data and travel with a copy; run-time ones do not.
    auto copy = std::make_shared<ButtonClickedEvent>(*other.onClick_);
    copy->RemoveAllListeners();
    onClick_ = std::move(copy);
}

bool Button::Press() {
    if (!isActiveAndEnabled() || !interactable_) return false;
    auto event = onClick_;  // a listener may destroy the button
    event->Invoke();
    return true;
}

void Button::Awake() {
    if (GameObject* go = gameObject().get()) RectTransform::Require(*go);
}

}  // namespace engine
