// LayerMask: the names of the 32 object layers and masks made of them. The built-in layers are
// named as the engine names them by default (0 "Default", 1 "TransparentFX", 2 "Ignore Raycast",
// 4 "Water", 5 "UI"); a project names the others with SetLayerName (what its settings would hold).
// A mask has bit n set for layer n; a layer outside 0..31 is in no mask.
// Main thread only. Does not: sorting layers, per-camera culling (the cameras read masks themselves).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
public:
    static constexpr int kLayerCount = 32;

    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer or one outside 0..31.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int32_t GetMask(std::initializer_list<std::string_view> names);
    static bool Contains(int32_t mask, int layer) {
        return layer >= 0 && layer < kLayerCount && ((static_cast<uint32_t>(mask) >> layer) & 1u) != 0;
    }

    // Names a layer (an empty name unnames it); refused (false) outside 0..31.
    static bool SetLayerName(int layer, std::string name);
    // Back to the built-in names only (tests).
    static void ResetNames();
};

}  // namespace engine
