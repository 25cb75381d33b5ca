// FishColorProperty: recording, colours, the flash timeline, the frozen look and the template counts.
#include "presentation/fishing/FishColorProperty.h"

#include <memory>

#include "foundation/log/Log.h"

namespace angler {

namespace {
using engine::Ref;

// Appends to `out` without clearing it, so the caller empties the list first. The `true` takes in
// inactive children, and each typed reference is stored as a plain Renderer.
template <class T>
void Collect(engine::GameObject& go, std::vector<Ref<engine::Renderer>>& out) {
    for (auto& r : go.GetComponentsInChildren<T>(true)) out.emplace_back(r);
}

// Nothing is clamped, so colours above 1 pass through: red from 1 to 7.15 at t = 0.5 gives 4.075.
// Alpha is blended like the other channels.
engine::Color Lerp(engine::Color a, engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void SwitchFrozen(engine::Material& m, bool on) {
    if (on) {
        m.EnableKeyword(FishColorProperty::FrozenKeyword);
    } else {
        m.DisableKeyword(FishColorProperty::FrozenKeyword);
    }
}
}  // namespace

// The map is built on the first call, so it does not depend on the order in which static objects
// are initialised.
std::map<std::string, FishColorProperty::TemplateRecord>& FishColorProperty::TotalMatDict() {
    static std::map<std::string, TemplateRecord> dict;
    return dict;
}
std::map<std::string, int>& FishColorProperty::TotalMatNumDict() {
    static std::map<std::string, int> dict;
    return dict;
}
// Both maps go together, since an entry in one is meaningless without the other. A fish still
// alive afterwards finds no entry, and __Recover and ReduceMatNum then return early.
void FishColorProperty::Clear() {
    TotalMatDict().clear();
    TotalMatNumDict().clear();
}

// The order matters: __SetColor does nothing until __Record has set `recorded`, and ResetColor
// must choose the initial colour before it is applied.
void FishColorProperty::Awake() {
    __Record(*this);
    ResetColor();
    __SetColor(*this, initColor_);
}

void FishColorProperty::__Record(FishColorProperty& t) {
    engine::GameObject* go = t.gameObject().get();
    if (!go) return;
    t.OriginalName = go->name();
    t.recorded = true;
    t.Renderers.clear();
    if (t.rendererType == RendererType::Sprite) {
        Collect<engine::SpriteRenderer>(*go, t.Renderers);
    } else {
        Collect<engine::SkinnedMeshRenderer>(*go, t.Renderers);
    }
    // Chosen once, at recording, so a value put into OnHitColor before Awake is overwritten. To
    // change the flash colour beforehand, set the one of the three colours that matches
    // `discoloration`.
    t.OnHitColor = t.discoloration == Discoloration::Rim  ? t.RimColor
                   : t.discoloration == Discoloration::HDR ? t.HDRColor
                                                           : t.HitColor;
    if (t.rendererType == RendererType::Sprite) return;
    // The template's shared materials, read before this fish makes its own copies: read after,
    // they would be this fish's copies, destroyed with it while later fish still recover to them.
    std::vector<MaterialList> shared;
    shared.reserve(t.Renderers.size());
    for (auto& r : t.Renderers) {
        engine::Renderer* raw = r.get();
        // A missing renderer still gets an empty list, so that shared[i] keeps belonging to
        // Renderers[i] in the loop that builds the record.
        shared.push_back(raw ? raw->sharedMaterials() : MaterialList{});
    }
    t.Materials.clear();
    for (auto& r : t.Renderers) {
        engine::Renderer* raw = r.get();
        if (!raw) continue;
        // The copies are kept twice: flat in Materials, which OnDestroy walks to destroy them, and
        // per renderer, which __SetColor uses to tint them and put them on.
        MaterialList copies = raw->materials();
        t.Materials.insert(t.Materials.end(), copies.begin(), copies.end());
        t.RendererInstanceMaterials[r] = std::move(copies);
    }
    auto& dict = TotalMatDict();
    // A later fish of a known name only raises the count. What it read into `shared` is dropped,
    // and the first fish's record stays.
    if (dict.contains(t.OriginalName)) {
        TotalMatNumDict()[t.OriginalName] += 1;
        return;
    }
    TemplateRecord record;
    for (size_t i = 0; i < t.Renderers.size(); ++i) {
        engine::Renderer* raw = t.Renderers[i].get();
        // Renderers are told apart by name only. When two children have the same name, the first
        // with a non-empty list is recorded and both recover to it.
        if (!raw || shared[i].empty() || record.contains(raw->name())) continue;
        record[raw->name()] = shared[i];
    }
    TotalMatNumDict()[t.OriginalName] = 1;
    dict[t.OriginalName] = std::move(record);
}

// Changes the two fields only. The renderers show the new colour after the next __SetColor, which
// is why Awake and Recover call it straight after.
void FishColorProperty::ResetColor() {
    initColor_ = color_ = discoloration == Discoloration::Rim ? engine::Color::black() : engine::Color::white();
}

void FishColorProperty::__SetColor(FishColorProperty& t, engine::Color colour) {
    if (!t.recorded) return;
    if (t.rendererType == RendererType::Sprite) {
        for (auto& r : t.Renderers) {
            if (auto* s = dynamic_cast<engine::SpriteRenderer*>(r.get())) s->SetColor(colour);
        }
        return;
    }
    // Decided before the loop: testing inside it would stop the refill after the first renderer,
    // once the list was no longer empty.
    const bool refill = t.Materials.empty();
    for (auto& r : t.Renderers) {
        engine::Renderer* raw = r.get();
        if (!raw) continue;
        auto it = t.RendererInstanceMaterials.find(r);
        if (it == t.RendererInstanceMaterials.end() || it->second.empty()) continue;
        if (refill) t.Materials.insert(t.Materials.end(), it->second.begin(), it->second.end());
        for (auto& mref : it->second) {
            engine::Material* m = mref.get();
            if (!m) continue;
            if (t.discoloration == Discoloration::Rim) {
                if (m->HasProperty(RimID)) {
                    // Only raises a value below 1; a higher one set on the material stays.
                    if (m->GetFloat(RimID) < 1) m->SetFloat(RimID, 1);
                    m->SetFloat(RimPowID, t.RimPow);
                    m->SetColor(RimColorID, colour);
                }
            } else if (m->hasMainColor()) {
                m->SetColor(colour);
            }
            // The frozen state is written again with every colour, so the copies agree with
            // `frozened_` whichever materials were on when FrozenOnOff ran.
            if (m->HasProperty(FrozenLitID)) m->SetFloat(FrozenLitID, t.frozened_ ? 1.0f : 0.0f);
            SwitchFrozen(*m, t.frozened_);
        }
        // Puts this fish's own copies on. This is needed after __Recover, which has just put the
        // recorded shared materials on the renderer.
        raw->SetMaterials(it->second);
    }
}

// Only sprites have their alpha changed here. The other channels are read back from each sprite,
// so a running tint is kept.
void FishColorProperty::__SetAlpha(FishColorProperty& t, float alpha) {
    if (!t.recorded || t.rendererType != RendererType::Sprite) return;
    for (auto& r : t.Renderers) {
        if (auto* s = dynamic_cast<engine::SpriteRenderer*>(r.get())) {
            engine::Color c = s->color();
            c.a = alpha;
            s->SetColor(c);
        }
    }
}

void FishColorProperty::__Recover(FishColorProperty& t) {
    if (!t.recorded) return;
    if (t.rendererType == RendererType::Sprite) {
        for (auto& r : t.Renderers) {
            if (auto* s = dynamic_cast<engine::SpriteRenderer*>(r.get())) s->SetColor(engine::Color::white());
        }
        return;
    }
    auto dict = TotalMatDict().find(t.OriginalName);
    if (dict == TotalMatDict().end()) return;
    for (auto& r : t.Renderers) {
        engine::Renderer* raw = r.get();
        if (!raw) continue;
        auto entry = dict->second.find(raw->name());
        // No shared materials were recorded under this name: the renderer keeps what it has.
        if (entry == dict->second.end()) continue;
        for (auto& mref : entry->second) {
            if (engine::Material* m = mref.get()) SwitchFrozen(*m, t.frozened_);
        }
        raw->SetMaterials(entry->second);
    }
}

void FishColorProperty::SetColor(engine::Color value) {
    color_ = value;
    __SetColor(*this, value);
    translated_ = true;
}

// An unchanged value returns before anything is marked: SetAlpha(1) on a new fish, whose `alpha_`
// starts at 1, leaves Translated false.
void FishColorProperty::SetAlpha(float value) {
    if (value == alpha_) return;
    __SetAlpha(*this, value);
    alpha_ = value;
    translated_ = true;
}

void FishColorProperty::KillTween() {
    if (tween_.IsActive()) tween_.Kill(false);
    tween_ = {};
}

// Type 0 goes to the hit colour, any other value to the initial one. The target is fixed at the
// call, so a later change of OnHitColor does not reach a running flash. A new call replaces the
// running tween.
void FishColorProperty::Translate(uint8_t translatType, std::function<void()> onComplete, float delay) {
    const engine::Color target = translatType != 0 ? initColor_ : OnHitColor;
    KillTween();
    // The colour goes through the getter and setter: the start is read when the tween starts (after
    // its delay), and every step goes through SetColor.
    auto start = std::make_shared<engine::Color>();
    // The callbacks hold a reference they test on each use, not a bare pointer, because the fish
    // may be destroyed while the tween still exists. `start` is shared, as the getter fills it and
    // the setter reads it after this call has returned.
    Ref<FishColorProperty> self(this);
    tween_ = engine::Tweens::To(
        [self, start]() -> float {
            if (auto* p = self.get()) *start = p->Color();
            return 0.0f;
        },
        [self, start, target](float t) {
            if (auto* p = self.get()) p->SetColor(Lerp(*start, target, t));
        },
        1.0f, duration);
    tween_.SetEase(engine::Ease::Linear).SetDelay(delay).SetTarget(Ref<engine::Object>(self));
    if (!IsNoRecycle) tween_.SetRecyclable(true);
    // Set at once, not at the first step, so that Recover called during the delay still does its
    // work.
    translated_ = true;
    // The finished tween is dropped before anything else, so the callback may start a new one.
    // With the defaults the flash takes 0.1 s out, waits 0.1 s and takes 0.1 s back, then
    // recovers. The way back has a callback of its own, so it does not start a third leg.
    tween_.OnComplete([self, onComplete]() {
        FishColorProperty* p = self.get();
        if (!p) return;
        p->KillTween();
        if (onComplete) {
            onComplete();
        } else {
            p->Translate(1, [self] {
                if (auto* q = self.get()) q->Recover();
            }, 0.1f);
        }
    });
}

// The tween is killed even when nothing is marked as translated. `translated_` is cleared last,
// and a second call in a row then ends at the check.
void FishColorProperty::Recover() {
    KillTween();
    if (!translated_) return;
    __Recover(*this);
    ResetColor();
    __SetColor(*this, initColor_);
    translated_ = false;
}

// Sprites take the look through a float property, skinned meshes through the keyword. For the
// latter the float follows at the next __SetColor, which reads `frozened_`.
void FishColorProperty::FrozenOnOff(bool isOn) {
    for (auto& r : Renderers) {
        engine::Renderer* raw = r.get();
        if (!raw) continue;
        for (auto& mref : raw->materials()) {
            engine::Material* m = mref.get();
            if (!m) continue;
            if (rendererType == RendererType::Sprite) {
                if (m->HasProperty(FrozenLitID)) m->SetFloat(FrozenLitID, isOn ? 1.0f : 0.0f);
            } else {
                SwitchFrozen(*m, isOn);
            }
        }
    }
    frozened_ = isOn;
}

// The tween goes first, so that no later step tints materials that are being destroyed. Only the
// fish's own copies are destroyed; the shared ones in the record are left alone.
void FishColorProperty::OnDestroy() {
    KillTween();
    if (!Materials.empty()) {
        for (auto& m : Materials) engine::Object::Destroy(m);
        Materials.clear();
    }
    if (recorded) ReduceMatNum(OriginalName);
    RendererInstanceMaterials.clear();
}

// With a count of 2, the first call leaves 1 and keeps the record, and the second reaches 0 and
// erases both entries. The next skinned fish of that name then records afresh.
void FishColorProperty::ReduceMatNum(const std::string& name) {
    Log::Info(std::string("Reduce Mat Num:") + name);
    auto& num = TotalMatNumDict();
    auto it = num.find(name);
    if (it == num.end()) return;
    it->second -= 1;
    if (it->second <= 0) {
        Log::Info(std::string("Remove Mat Num11:") + name);
        num.erase(it);
        TotalMatDict().erase(name);
    }
}

}  // namespace angler
