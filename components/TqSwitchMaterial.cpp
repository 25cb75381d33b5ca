/*
 * Start captures the renderer's materials; Switch and ResetNormal then assign one stored list or
 * the other to that renderer.
 */
#include "components/TqSwitchMaterial.h"

#include "engine/render/Renderer.h"

namespace angler {

void TqSwitchMaterial::Start() {
    if (auto r = GetComponent<engine::Renderer>()) normalMaterials = r->materials();
}

void TqSwitchMaterial::Switch() {
    auto r = GetComponent<engine::Renderer>();
    if (r && !switchMaterials.empty()) r->SetMaterials(switchMaterials);
}

void TqSwitchMaterial::ResetNormal() {
    auto r = GetComponent<engine::Renderer>();
    // An empty list, as before Start has filled it, leaves the renderer untouched.
    if (r && !normalMaterials.empty()) r->SetMaterials(normalMaterials);
}

}  // namespace angler
