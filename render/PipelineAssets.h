// PipelineAssets: the game's three render-pipeline assets as this headless build makes them, and the
// bloom shader they use. The launcher's fields name its pipeline assets ("low", "mid", "high" in the
// sample); Resolve turns a named stand-in into the pipeline asset of that name, made once per name
// and kept while it lives (an object that already is a pipeline asset is itself):
//   "low":  the standard forward renderer, no features;
//   "mid":  the standard forward renderer with the lobby bloom (two levels);
//   "high": the standard forward renderer with the lobby bloom (three levels), post switch on, and
//           the post-process stack at 550 (its bloom) and 600 (radial blur, chromatic aberration,
//           film grain) over the sample shaders, fed by SampleVolume;
//   any other name: as "high".
// The bloom shader "Hidden/CustomBloom" honours the bloom features' contract: pass 0 keeps what is
// brighter than the "_Filters" threshold, pass 1 is a four-tap box filter spread by "_Delta"
// source texels, pass 2 adds the bloom times "_Intensity" to "_SourceTex", pass 3 the same over
// "_CameraSingleRTColorTexture".
// Main thread only. Does not: read editor assets (there are none headless).
#pragma once

#include <string>

#include "engine/render/RenderPipeline.h"
#include "engine/render/Shader.h"
#include "engine/render/Volume.h"

namespace angler {

class PipelineAssets {
public:
    static engine::Ref<engine::RenderPipelineAsset> Resolve(const engine::Ref<engine::Object>& asset);
    static engine::Ref<engine::RenderPipelineAsset> Make(const std::string& name);
    static engine::Ref<engine::Shader> BloomShader();
    // The sample's global volume "PostProcessVolume" (kept across scene loads; made once): bloom
    // 0.8 over a threshold of 1, chromatic aberration 0.2, film grain 0.06, radial blur 0.35 by
    // distance from the centre.
    static engine::Ref<engine::Volume> SampleVolume();
    static void Reset();  // tests: the made assets are forgotten
};

}  // namespace angler
