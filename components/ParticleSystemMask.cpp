/*
 * Moves each particle renderer onto its own material copy and writes the mask rectangle into those
 * copies. CollectMaterials fills the two lists, UpdateMaskRect writes to the copies, and CleanData
 * undoes the swap. Start runs the first pass and Update repeats it when the watched child count
 * differs.
 */
#include "components/ParticleSystemMask.h"

#include "engine/particles/ParticleSystem.h"

namespace angler {

int ParticleSystemMask::WatchedChildCount() const {
    engine::RectTransform* rt = targetRectTransform.get();
    engine::Transform* t = rt ? rt->transform().get() : nullptr;
    return t ? t->childCount() : 0;
}

void ParticleSystemMask::Start() {
    if (!targetRectTransform) targetRectTransform = GetComponent<engine::RectTransform>();
    // Taken here so that the first Update does not collect again without a change.
    _previousChildCount = WatchedChildCount();
    CollectMaterials();
    UpdateMaskRect();
}

void ParticleSystemMask::CollectMaterials() {
    // Originals must be back on the renderers first; otherwise a second pass would record the old
    // copies as the shared materials.
    CleanData();
    engine::GameObject* go = gameObject().get();
    if (!go) return;
    for (const auto& ps : go->GetComponentsInChildren<engine::ParticleSystem>(true)) {
        engine::GameObject* psGo = ps ? ps->gameObject().get() : nullptr;
        if (!psGo) continue;
        engine::Ref<engine::Renderer> r = psGo->GetComponentInChildren<engine::Renderer>(true);
        if (!r) continue;
        // Recorded before the swap below, since reading it afterwards would return the copy.
        _rendererDatas.push_back({r, r->sharedMaterial()});
        engine::Ref<engine::Material> copy = r->material();
        if (!copy) continue;
        _materials.push_back(copy);
        r->SetSharedMaterial(copy);
    }
}

void ParticleSystemMask::UpdateMaskRect() {
    if (_materials.empty()) return;
    engine::Ref<engine::RectTransform> own = GetComponent<engine::RectTransform>();
    if (!own) return;
    std::array<engine::Vector3, 4> c =
        own->GetWorldCorners();  // bottom-left, top-left, top-right, bottom-right
    for (const auto& m : _materials) {
        engine::Material* mat = m.get();
        if (!mat) continue;
        mat->SetFloat("_MaskParticleSystemOnUI", 1);
        // Two opposite corners describe the rectangle: one from (-1, -2) to (3, 4) has c[0] = (-1,
        // -2) and c[2] = (3, 4).
        mat->SetFloat("_ParticleSystemMaskMinX", c[0].x);
        mat->SetFloat("_ParticleSystemMaskMinY", c[0].y);
        mat->SetFloat("_ParticleSystemMaskMaxX", c[2].x);
        mat->SetFloat("_ParticleSystemMaskMaxY", c[2].y);
    }
}

void ParticleSystemMask::CleanData() {
    // Renderers get their materials back before the copies are destroyed, so none is left pointing
    // at a destroyed one.
    for (const RendererData& d : _rendererDatas) {
        if (engine::Renderer* r = d.renderer.get()) r->SetSharedMaterial(d.sharedMaterial);
    }
    _rendererDatas.clear();
    for (const auto& m : _materials) {
        if (m) engine::Object::Destroy(m);
    }
    _materials.clear();
}

void ParticleSystemMask::Update() {
    auto sample = _profilerMarker.Auto();
    int count = WatchedChildCount();
    if (count != _previousChildCount) {
        CollectMaterials();
        UpdateMaskRect();
        _previousChildCount = count;
    }
}

void ParticleSystemMask::OnRectTransformDimensionsChange() {
    // Before Start has collected any copies this returns at once.
    UpdateMaskRect();
}

void ParticleSystemMask::OnDestroy() {
    CleanData();
}

}  // namespace angler
