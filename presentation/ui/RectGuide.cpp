#include "presentation/ui/RectGuide.h"

#include "engine/render/Material.h"
#include "engine/ui/Image.h"

namespace angler {

using engine::ExecuteEvents;
using engine::PointerEventData;

void RectGuide::Start() {
    if (auto image = GetComponent<engine::Image>()) material = image->material();
}

void RectGuide::SetHole(engine::Vector3 centerPos, float range) {
    if (engine::Material* m = material.get()) {
        m->SetVector("_Center", {centerPos.x, centerPos.y, centerPos.z, 0});
        m->SetFloat("_Silder", range);
    }
    if (engine::GameObject* c = mCenterObj.get()) c->transform()->SetLocalPosition(centerPos);
}

void RectGuide::OnPointerDown(PointerEventData& eventData) {
    if (DownHandler) DownHandler(std::make_shared<PointerEventData>(eventData));
}

void RectGuide::OnPointerUp(PointerEventData& eventData) {
    if (UpHandler) UpHandler(std::make_shared<PointerEventData>(eventData));
}

void RectGuide::OnPointerClick(PointerEventData& eventData) {
    if (ClickHandler) ClickHandler(std::make_shared<PointerEventData>(eventData));
}

std::vector<engine::RaycastResult> RectGuide::GetRaycastResults(const PointerEventData& data) {
    std::vector<engine::RaycastResult> hits;
    if (auto es = engine::EventSystem::current()) es->RaycastAll(data, hits);
    return hits;
}

void RectGuide::ExEvents(const engine::Ref<engine::GameObject>& obj, PointerEventData& data, int funcType) {
    switch (funcType) {
        case 1:
            ExecuteEvents::Execute<engine::IPointerDownHandler, PointerEventData>(obj, data,
                                                                                 &ExecuteEvents::pointerDownHandler);
            break;
        case 2:
            ExecuteEvents::Execute<engine::IPointerUpHandler, PointerEventData>(obj, data,
                                                                               &ExecuteEvents::pointerUpHandler);
            break;
        case 3:
            ExecuteEvents::Execute<engine::ISubmitHandler, engine::BaseEventData>(obj, data,
                                                                                 &ExecuteEvents::submitHandler);
            break;
        case 4:
            ExecuteEvents::Execute<engine::IPointerClickHandler, PointerEventData>(obj, data,
                                                                                  &ExecuteEvents::pointerClickHandler);
            break;
        default:
            break;
    }
}

}  // namespace angler
