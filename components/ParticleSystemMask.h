// ParticleSystemMask: clips the particle systems below it to its rectangle. At start it gives each
// particle renderer on its object or below (inactive ones included) its own material copy,
// remembering the shared material the renderer had, and writes the mask rectangle in world space
// into five float properties of every copy: "_MaskParticleSystemOnUI" = 1 and
// "_ParticleSystemMaskMinX/MinY/MaxX/MaxY" (bottom-left and top-right corners); the game's particle
// shaders clip by them. When the child count of targetRectTransform changes it collects again (old
// copies destroyed, renderers given back their materials first); when its rectangle's size
// changes (OnRectTransformDimensionsChange) it writes the rectangle again. Destruction gives every
// renderer its material back and destroys the copies. Each frame runs inside the profiler marker
// "ParticleSystemMask.Update".
// It stands where the interface's mask component would be its base; that base (stencil masking of
// graphics) adds nothing the particles use, so the component derives from Component until the
// interface masks land below it.
// Main thread only. Does not: clip anything itself (the shaders do), follow a mask that only moves.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/profiling/Profiler.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"

namespace angler {

class ParticleSystemMask final : public engine::Component {
public:
    struct RendererData {
        engine::Ref<engine::Renderer> renderer;
        engine::Ref<engine::Material> sharedMaterial;
    };

    ParticleSystemMask() : _profilerMarker("ParticleSystemMask.Update") {}
    ParticleSystemMask(const ParticleSystemMask& other)
        : engine::Component(other),
          targetRectTransform(other.targetRectTransform),
          _profilerMarker("ParticleSystemMask.Update") {}

    engine::Ref<engine::RectTransform> targetRectTransform;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // The interface system's notice that the rectangle's size changed.
    void OnRectTransformDimensionsChange();

    const std::vector<engine::Ref<engine::Material>>& materials() const { return _materials; }
    const std::vector<RendererData>& rendererDatas() const { return _rendererDatas; }
    const engine::ProfilerMarker& profilerMarker() const { return _profilerMarker; }

private:
    void CollectMaterials();
    void UpdateMaskRect();
    void CleanData();
    int WatchedChildCount() const;

    int _previousChildCount = 0;
    engine::ProfilerMarker _profilerMarker;
    std::vector<engine::Ref<engine::Material>> _materials;
    std::vector<RendererData> _rendererDatas;
};

}  // namespace angler
