// Prefab instantiation and shader-variant warm-up counts.
#include "engine/asset/Prefab.h"

#include <atomic>

namespace engine {

bool PrefabNode::operator==(const PrefabNode& o) const {
    auto eq3 = [](Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    return name == o.name && active == o.active && layer == o.layer && tag == o.tag && eq3(position, o.position) &&
           rotation.x == o.rotation.x && rotation.y == o.rotation.y && rotation.z == o.rotation.z &&
           rotation.w == o.rotation.w && eq3(scale, o.scale) && children == o.children;
}

size_t PrefabNode::NodeCount() const {
    size_t n = 1;
    for (const auto& c : children) n += c.NodeCount();
    return n;
}

Ref<GameObject> Prefab::Build(const PrefabNode& node, const Ref<Transform>& parent) {
    Ref<GameObject> go = parent ? GameObject::Create(node.name, parent) : GameObject::Create(node.name);
    if (!go) return {};
    Transform* t = go->transform().get();
    t->SetLocalPosition(node.position);
    t->SetLocalRotation(node.rotation);
    t->SetLocalScale(node.scale);
    go->SetLayer(node.layer);
    go->SetTag(node.tag);
    for (const auto& child : node.children) Build(child, go->transform());
    // Activity last, so that an inactive node's children are built while it is still active.
    if (!node.active) go->SetActive(false);
    return go;
}

Ref<GameObject> Prefab::Instantiate(const Ref<Prefab>& prefab, const Ref<Transform>& parent, bool worldPositionStays) {
    Prefab* p = prefab.get();
    if (!p) return {};
    Ref<GameObject> go = Build(p->root_);
    if (!go) return {};
    go->SetName(p->root_.name + "(Clone)");
    if (parent) go->transform()->SetParent(parent, worldPositionStays);
    return go;
}

Ref<GameObject> Prefab::Instantiate(const Ref<Prefab>& prefab, Vector3 position, Quaternion rotation,
                                    const Ref<Transform>& parent) {
    Ref<GameObject> go = Instantiate(prefab, parent, false);
    if (!go) return {};
    go->transform()->SetPosition(position);
    go->transform()->SetRotation(rotation);
    return go;
}

namespace {
std::atomic<long long> g_warmedVariants{0};
std::atomic<long long> g_warmUps{0};
}  // namespace

int ShaderVariantCollection::WarmUp() {
    if (warmed_) return 0;
    warmed_ = true;
    g_warmedVariants += static_cast<long long>(variants_.size());
    ++g_warmUps;
    return static_cast<int>(variants_.size());
}

long long ShaderVariantCollection::TotalWarmedVariants() { return g_warmedVariants.load(); }
long long ShaderVariantCollection::TotalWarmUps() { return g_warmUps.load(); }
void ShaderVariantCollection::ResetWarmUpCounts() {
    g_warmedVariants = 0;
    g_warmUps = 0;
}

}  // namespace engine
