// TransmissionClick: a click that goes through. On a pointer click it runs its own event list, then
// passes the click to every other object under the pointer: for each raycast hit of the current
// event system, in order, whose object exists and is not this object, the click handling of that
// object or of its nearest ancestor that handles clicks (so several hits below one handling
// ancestor click it once per hit).
// A click that bubbles back to this component while it is passing one on (a hit on its own child,
// another pass-through above) is not passed again: the plain rule would recurse without end.
// Main thread only (interface callbacks). Does not: stop the event, or pass down, up or drags.
#pragma once

#include <memory>

#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIEvent.h"

namespace angler {

class TransmissionClick : public engine::Component, public engine::IPointerClickHandler {
public:
    std::shared_ptr<engine::UIEvent<>> m_OnClick = std::make_shared<engine::UIEvent<>>();

    void OnPointerClick(engine::PointerEventData& eventData) override;

private:
    bool passing_ = false;
};

}  // namespace angler
