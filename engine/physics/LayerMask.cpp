// LayerMask: the layer name table.
#include "engine/physics/LayerMask.h"

#include <array>

namespace engine {
namespace {

std::array<std::string, LayerMask::kLayerCount>& Names() {
    static std::array<std::string, LayerMask::kLayerCount> names;
    static bool filled = false;
    if (!filled) {
        // Set before the call because ResetNames itself calls Names(); with the flag still false
        // the two would recurse without end.
        filled = true;
        LayerMask::ResetNames();
    }
    return names;
}

}  // namespace

void LayerMask::ResetNames() {
    auto& n = Names();
    // Clears every slot first, so names given through SetLayerName do not survive the reset.
    for (auto& s : n) s.clear();
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
}

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so without this check an empty name would match the first
    // of them, layer 3 by default.
    if (name.empty()) return -1;
    const auto& n = Names();
    for (int i = 0; i < kLayerCount; ++i) {
        if (n[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return Names()[static_cast<size_t>(layer)];
}

int32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto name : names) {
        int layer = NameToLayer(name);
        // Water and UI give 16 | 32 = 48. The shift is unsigned because layer 31 lands on the sign
        // bit.
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int32_t>(mask);
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) return false;
    Names()[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

}  // namespace engine
