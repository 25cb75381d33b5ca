// Prefab: an object tree kept as data (names, activity, layer, tag, local placement, children), the
// form in which bundles carry game objects and scenes. Instantiate builds live game objects from it
// in the active scene (or the scene being built), plain or under a parent, keeping the tree's world
// placement or its local one. The prefab itself is not a scene object and never runs hooks.
// Components are not carried. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

struct PrefabNode {
    std::string name;
    bool active = true;
    int layer = 0;
    std::string tag = "Untagged";
    Vector3 position{};
    Quaternion rotation{};
    Vector3 scale{1, 1, 1};
    std::vector<PrefabNode> children;

    bool operator==(const PrefabNode& o) const;
    size_t NodeCount() const;  // this node and every descendant
};

class Prefab final : public Object {
public:
    Prefab(std::string name, PrefabNode root) : Object(std::move(name)), root_(std::move(root)) {}
    const PrefabNode& root() const { return root_; }

    // The copy is named "<root name>(Clone)". With a parent and worldPositionStays the root's placement
    // is taken as world placement and kept; otherwise it is the placement under the parent.
    static Ref<GameObject> Instantiate(const Ref<Prefab>& prefab, const Ref<Transform>& parent = {},
                                       bool worldPositionStays = false);
    static Ref<GameObject> Instantiate(const Ref<Prefab>& prefab, Vector3 position, Quaternion rotation,
                                       const Ref<Transform>& parent = {});
    // Builds the node's tree as it is (names unchanged) under parent (null: a root).
    static Ref<GameObject> Build(const PrefabNode& node, const Ref<Transform>& parent = {});

private:
    PrefabNode root_;
};

// A collection of shader variants that can be prepared ahead of first use. Headless: warming only
// marks the collection and counts the variants, process-wide, so callers can see what was warmed.
class ShaderVariantCollection final : public Object {
public:
    ShaderVariantCollection(std::string name, std::vector<std::string> variants)
        : Object(std::move(name)), variants_(std::move(variants)) {}

    int variantCount() const { return static_cast<int>(variants_.size()); }
    const std::vector<std::string>& variants() const { return variants_; }
    bool isWarmedUp() const { return warmed_; }
    // Prepares every variant; returns how many were warmed by this call (0 when already warm).
    int WarmUp();

    static long long TotalWarmedVariants();
    static long long TotalWarmUps();  // collections warmed
    static void ResetWarmUpCounts();

private:
    std::vector<std::string> variants_;
    bool warmed_ = false;
};

}  // namespace engine
