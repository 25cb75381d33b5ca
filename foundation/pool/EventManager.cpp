/*
 * Gives the component its own event manager, then delivers queued events on each Update.
 */
#include "foundation/pool/EventManager.h"

#include "engine/core/Time.h"

namespace angler {

void EventComponent::Awake() { m_EventManager = std::make_shared<GameEngine::EventManager>(); }

// Awake must have run: the pointer is used unchecked.
void EventComponent::Update() { m_EventManager->Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime()); }

}  // namespace angler
