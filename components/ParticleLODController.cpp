/*
 * Finds variant groups below each controller, keeps them in one static map and switches their
 * children on and off. Awake collects and registers, then applies the stored level to the whole
 * map, so a new controller also resets groups that belong to others. OnDestroy erases the ids that
 * Awake noted.
 */
#include "components/ParticleLODController.h"

#include "engine/core/RuntimeInitialize.h"

namespace angler {

ParticleLODLevel ParticleLODController::particleLODLevel = ParticleLODLevel::High;

namespace {

// Initialising this constant registers the hook during static initialisation; its value carries no
// further meaning.
const bool kInitOnPlayMode = engine::RuntimeInitialize::Add("ParticleLODController.InitOnPlayMode",
                                                            &ParticleLODController::InitOnPlayMode);

// Walks depth first and does not stop at a match, so a "Lod" nested inside another is collected
// too.
void Collect(const engine::Ref<engine::Transform>& t, std::vector<engine::Ref<engine::Transform>>& out) {
    engine::Transform* p = t.get();
    if (!p) return;
    if (auto go = p->gameObject(); go && go->name() == "Lod") out.push_back(t);
    for (const auto& child : p->children()) Collect(child, out);
}

// Looks one level down only and takes the first match. A missing variant gives an empty reference,
// which SetActive skips.
engine::Ref<engine::GameObject> DirectChild(engine::Transform& parent, const char* name) {
    for (const auto& c : parent.children()) {
        if (c && c->gameObject() && c->gameObject()->name() == name) return c->gameObject();
    }
    return {};
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.get()) g->SetActive(on);
}

}  // namespace

// A function-local static is built on first use, so it is ready even for a call made during static
// initialisation.
std::map<int32_t, ParticleLOD>& ParticleLODController::dict() {
    static std::map<int32_t, ParticleLOD> d;
    return d;
}

void ParticleLODController::SyncLOD(ParticleLODLevel level) {
    // A copy: activating a variant may create or destroy controllers below it.
    std::map<int32_t, ParticleLOD> all = dict();
    for (const auto& [id, lod] : all) SetLOD(&lod, level);
}

void ParticleLODController::SetLOD(const ParticleLOD* lod, ParticleLODLevel level) {
    if (!lod) return;
    // Everything goes off before one variant goes on, so a group without a "Mid" child shows
    // nothing at level Mid.
    SetActive(lod->High, false);
    SetActive(lod->Mid, false);
    SetActive(lod->Low, false);
    switch (level) {
        case ParticleLODLevel::Low:
            SetActive(lod->Low, true);
            break;
        case ParticleLODLevel::Mid:
            SetActive(lod->Mid, true);
            break;
        case ParticleLODLevel::High:
            SetActive(lod->High, true);
            break;
    }
}

void ParticleLODController::InitOnPlayMode() {
    (void)kInitOnPlayMode;
    dict().clear();
}

void ParticleLODController::Awake() {
    groups_.clear();
    groupIds_.clear();
    Collect(transform(), groups_);
    for (const auto& t : groups_) {
        engine::Ref<engine::GameObject> go = t->gameObject();
        groupIds_.push_back(go->GetInstanceID());
        ParticleLOD lod{go, DirectChild(*t, "High"), DirectChild(*t, "Mid"), DirectChild(*t, "Low")};
        // try_emplace leaves an existing entry untouched, including the variants it recorded
        // earlier.
        dict().try_emplace(go->GetInstanceID(), lod);
    }
    SetLODByPerformance();
}

void ParticleLODController::OnDestroy() {
    for (int32_t id : groupIds_) dict().erase(id);
}

}  // namespace angler
