// TqSwitchMaterial: swaps a renderer's materials between the set it had at start (its own copies)
// and an authored alternative set. isSwitch and isNormal are carried for the scripts, not read.
// Main thread only. Does not: animate or blend between the sets.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace angler {

class TqSwitchMaterial final : public engine::Component {
public:
    std::vector<engine::Ref<engine::Material>> normalMaterials;
    std::vector<engine::Ref<engine::Material>> switchMaterials;
    bool isSwitch = false;
    bool isNormal = true;

    void Start() override;
    void Switch();
    void ResetNormal();
};

}  // namespace angler
