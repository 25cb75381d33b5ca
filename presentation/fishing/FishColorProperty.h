// FishColorProperty: tints a fish's renderers: a short hit flash towards a hit colour and back, a
// permanent colour or alpha, a frozen look. On creation (Awake) it records its renderers (skinned
// meshes or sprites, inactive ones included) and, for skinned meshes, makes each renderer's own
// material copies once; colour changes reuse them. A process-wide record keeps, per template name
// (the object's name on creation), the template's shared materials (per renderer name, recorded by
// the first fish of that name) and how many fish of that name are alive; the last one going drops
// the record ("Remove Mat Num11:").
// The shared materials are recorded before the first fish makes its copies, so the record holds the
// template's own materials and never a fish's copies (which that fish destroys when it goes).
// Hit flash: Translate() tweens Color to the hit colour over `duration`, then back to the initial
// colour after 0.1 s, then Recover() runs; Translate(0, callback) stops at the hit colour and calls
// back. Recover() puts the template's materials back on, resets the colour and clears Translated.
// Renderers destroyed after recording are skipped; colour calls before creation do nothing; a
// skinned renderer whose name has no recorded entry keeps its materials on Recover.
// Main thread only; the static record is not locked. Does not: draw, or watch renderers added later.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"

namespace angler {

enum class RendererType : int32_t { SkinnedMesh = 0, Sprite = 1 };

class FishColorProperty : public engine::Component {
public:
    enum class Discoloration : int32_t { Normal = 0, HDR = 1, Rim = 2 };
    using MaterialList = std::vector<engine::Ref<engine::Material>>;

    static constexpr const char* FrozenKeyword = "_FROZEN_LIT";
    static constexpr const char* RimID = "_Rim";
    static constexpr const char* RimColorID = "_RimColor";
    static constexpr const char* RimPowID = "_RimPower";
    static constexpr const char* FrozenLitID = "_FrozenLit";

    bool IsNoRecycle = true;
    RendererType rendererType = RendererType::SkinnedMesh;
    Discoloration discoloration = Discoloration::Normal;
    engine::Color HitColor{1, 0.23f, 0.04f, 1};
    engine::Color HDRColor{7.15f, 0.09f, 0.03f, 1};
    engine::Color RimColor{7.15f, 0.09f, 0.03f, 1};
    float RimPow = 0.2f;
    float duration = 0.1f;
    engine::Color OnHitColor;
    std::string OriginalName;
    bool recorded = false;  // OriginalName is set (the Part's "none until then")
    std::vector<engine::Ref<engine::Renderer>> Renderers;
    MaterialList Materials;
    std::unordered_map<engine::Ref<engine::Renderer>, MaterialList> RendererInstanceMaterials;

    // template name -> renderer name -> that renderer's shared materials
    using TemplateRecord = std::map<std::string, MaterialList>;
    static std::map<std::string, TemplateRecord>& TotalMatDict();
    static std::map<std::string, int>& TotalMatNumDict();
    static void Clear();

    void Translate(uint8_t translatType = 0, std::function<void()> onComplete = nullptr, float delay = 0);
    void Recover();
    void FrozenOnOff(bool isOn);

    engine::Color Color() const { return color_; }
    void SetColor(engine::Color value);
    float Alpha() const { return alpha_; }
    void SetAlpha(float value);
    bool Translated() const { return translated_; }
    bool Frozen() const { return frozened_; }
    engine::Tween ColorTween() const { return tween_; }

    static void __Record(FishColorProperty& target);
    static void __SetColor(FishColorProperty& target, engine::Color colour);
    static void __SetAlpha(FishColorProperty& target, float alpha);
    static void __Recover(FishColorProperty& target);
    static void ReduceMatNum(const std::string& name);
    void ResetColor();

    void Awake() override;
    void OnDestroy() override;

private:
    void KillTween();

    bool translated_ = false;
    engine::Color initColor_ = engine::Color::black();
    engine::Color color_ = engine::Color::black();
    engine::Tween tween_;
    bool frozened_ = false;
    float alpha_ = 1;
};

}  // namespace angler
