// FishShadow: the screen-sized shadow.
#include "presentation/fishing/FishShadow.h"

#include "engine/core/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace angler {

void FishShadow::Start() {
    if (!GetComponent<engine::Image>()) return;
    engine::RectTransform* rect = GetComponent<engine::RectTransform>().get();
    if (!rect) return;
    rect->SetSizeDelta({static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())});
}

}  // namespace angler
