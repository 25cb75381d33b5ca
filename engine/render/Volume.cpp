// Volume parameters, components, profiles, volumes and the blended stack.
#include "engine/render/Volume.h"

#include <algorithm>

namespace engine {

// Blends the parameters of enabled global volumes into one stack component per type, and copies
// and hashes components and profiles. Volumes enter and leave the manager's list as they are
// enabled and disabled; Update and the first query of a type both go through Blend, which rebuilds
// the values from defaults. Copying and blending pair parameters by index, so both sides must be
// of the same component type.
int32_t VolumeComponent::GetHashCode() const {
    int32_t h = 17;
    for (const VolumeParameter* p : parameters_) h = detail::Combine(h, p->GetHashCode());
    return h;
}

void VolumeComponent::CopyValuesFrom(const VolumeComponent& other) {
    const size_t n = std::min(parameters_.size(), other.parameters_.size());
    for (size_t i = 0; i < n; ++i) parameters_[i]->CopyFrom(*other.parameters_[i]);
}

void VolumeComponent::SetAllOverridesTo(bool state) {
    for (VolumeParameter* p : parameters_) p->overrideState = state;
}

Ref<VolumeProfile> VolumeProfile::Clone() const {
    Ref<VolumeProfile> copy = Object::Create<VolumeProfile>(name());
    for (const auto& c : components) {
        if (!c) continue;
        std::unique_ptr<VolumeComponent> made = c->CloneUnregistered();
        // Register gets ownership of the clone, and the profile then holds it through a Ref.
        copy->components.push_back(Ref<VolumeComponent>(static_cast<VolumeComponent*>(Object::Register(std::move(made)))));
    }
    return copy;
}

Ref<VolumeProfile> Volume::profile() {
    if (!instance_) instance_ = sharedProfile ? sharedProfile->Clone() : Object::Create<VolumeProfile>(name() + " Profile");
    return instance_;
}

void Volume::OnEnable() {
    VolumeManager::Instance().Register(Ref<Volume>(this));
}

void Volume::OnDisable() {
    VolumeManager::Instance().Unregister(this);
}

VolumeManager& VolumeManager::Instance() {
    static VolumeManager m;
    return m;
}

void VolumeManager::Register(const Ref<Volume>& v) {
    // Removing the volume first prevents duplicates and moves one that registers again to the end,
    // which decides ties in priority.
    Unregister(v.get());
    volumes_.push_back(v);
}

void VolumeManager::Unregister(const Volume* v) {
    std::erase_if(volumes_, [v](const Ref<Volume>& r) { return !r || r.get() == v; });
}

void VolumeManager::Reset() {
    stack_.Clear();
    volumes_.clear();
    updates_ = 0;
}

void VolumeManager::Blend(std::type_index type, VolumeComponent& into, const VolumeComponent& defaults) const {
    // Interp accumulates on the current value, so without this reset each Update would blend on
    // top of the last result.
    into.CopyValuesFrom(defaults);
    into.SetAllOverridesTo(false);
    std::vector<const Volume*> order;
    for (const Ref<Volume>& r : volumes_) {
        const Volume* v = r.get();
        if (!v || !v->enabled() || !v->isGlobal || !v->gameObject() || !v->gameObject()->activeInHierarchy()) continue;
        order.push_back(v);
    }
    // Ascending order lets the highest priority blend last; the stable sort keeps registration
    // order among equals.
    std::stable_sort(order.begin(), order.end(), [](const Volume* a, const Volume* b) { return a->priority < b->priority; });
    for (const Volume* v : order) {
        const float w = std::clamp(v->weight, 0.0f, 1.0f);
        if (w <= 0) continue;
        Ref<VolumeProfile> profile = v->profileRef();
        if (!profile) continue;
        for (const auto& c : profile->components) {
            const VolumeComponent* vc = c.get();
            // The exact type must match, since Interp casts the other parameter without a check.
            if (!vc || !vc->active || std::type_index(typeid(*vc)) != type) continue;
            const auto& from = vc->parameters();
            const auto& to = into.parameters();
            for (size_t i = 0; i < std::min(from.size(), to.size()); ++i) {
                if (!from[i]->overrideState) continue;
                to[i]->overrideState = true;
                // Each volume blends from the result so far: from 0, a volume with 0.4 at weight 1
                // gives 0.4, then one with 0.8 at weight 0.5 gives 0.6.
                to[i]->Interp(*from[i], w);
            }
        }
    }
}

VolumeComponent* VolumeStack::Get(std::type_index type, const std::function<std::unique_ptr<VolumeComponent>()>& make) {
    auto it = entries_.find(type);
    if (it == entries_.end()) {
        Entry e{make(), make()};
        // Blending here gives a first query current values without waiting for the next Update.
        VolumeManager::Instance().Blend(type, *e.value, *e.defaults);
        it = entries_.emplace(type, std::move(e)).first;
    }
    // The component lives on the heap, so this pointer survives growth of the map but not Clear.
    return it->second.value.get();
}

void VolumeManager::Update() {
    ++updates_;
    for (auto& [type, e] : stack_.entries_) Blend(type, *e.value, *e.defaults);
}

DepthOfField::DepthOfField() {
    // This order fixes the index pairing in copies and blends and also affects the hash; a
    // parameter left out of the list would take part in none of them.
    parameters_ = {&mode, &gaussianStart, &gaussianEnd, &gaussianMaxRadius, &highQualitySampling, &focusDistance,
                   &aperture, &focalLength, &bladeCount, &bladeCurvature, &bladeRotation};
}

FilmGrain::FilmGrain() {
    parameters_ = {&type, &intensity, &response, &texture};
}

ChromaticAberration::ChromaticAberration() {
    parameters_ = {&intensity};
}

}  // namespace engine
