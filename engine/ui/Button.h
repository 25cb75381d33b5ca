// Button: the interface button: interactable or not, and its click event (UIEvent: persistent and
// run-time listeners kept apart). Press() is a click: it invokes onClick when the button is active,
// enabled and interactable. The event is shared (std::shared_ptr) so a script's handle on it stays
// safe when the button goes.
// Main thread only, like every component.
// Does not: track pointer state, transitions or navigation; the event system's click and submit
// reach Press through the handler interfaces.
#pragma once

#include <memory>

#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

class Button final : public Component, public IPointerClickHandler, public ISubmitHandler {
public:
    using ButtonClickedEvent = UIEvent<>;

    Button() = default;
    // A copy (Instantiate) takes the persistent listeners; run-time ones belong to the original.
    Button(const Button& other);

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    ButtonClickedEvent& onClick() { return *onClick_; }
    const std::shared_ptr<ButtonClickedEvent>& onClickShared() const { return onClick_; }

    // Answers whether the click was taken.
    bool Press();
    // The event system's click and submit (engine/ui/EventSystem.h) both press.
    void OnPointerClick(PointerEventData&) override { Press(); }
    void OnSubmit(BaseEventData&) override { Press(); }

    void Awake() override;

private:
    bool interactable_ = true;
    std::shared_ptr<ButtonClickedEvent> onClick_ = std::make_shared<ButtonClickedEvent>();
};

}  // namespace engine
