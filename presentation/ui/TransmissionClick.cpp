#include "presentation/ui/TransmissionClick.h"

#include <vector>

namespace angler {

void TransmissionClick::OnPointerClick(engine::PointerEventData& eventData) {
    if (passing_) return;
    if (m_OnClick) m_OnClick->Invoke();
    auto es = engine::EventSystem::current();
    if (!es) return;
    std::vector<engine::RaycastResult> hits;
    es->RaycastAll(eventData, hits);
    engine::GameObject* own = gameObject().get();
    passing_ = true;
    for (const auto& hit : hits) {
        engine::GameObject* go = hit.gameObject.get();
        if (!go || go == own) continue;
        engine::ExecuteEvents::ExecuteHierarchy<engine::IPointerClickHandler, engine::PointerEventData>(
            hit.gameObject, eventData, &engine::ExecuteEvents::pointerClickHandler);
    }
    passing_ = false;
}

}  // namespace angler
