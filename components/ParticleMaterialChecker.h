// ParticleMaterialChecker: a debugging overlay listing the materials the active particle systems
// on its object or below use: each frame `showname` becomes every such system's renderer material
// name with " (Instance)" removed, one a line; the immediate-mode pass draws it as one rich-text
// label "<size=30>使用的材质 : {0}</size>" over the screen. No script binding.
// Main thread only. Does not: change materials.
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/ui/GUI.h"

namespace angler {

class ParticleMaterialChecker final : public engine::Component, public engine::GUIReceiver {
public:
    std::string showname;

    void Update() override;
    void OnGUI() override;
};

}  // namespace angler
