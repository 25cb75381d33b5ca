// Volume: the pipeline's volume framework, the part post-process passes read.
//   VolumeParameter<T>: one typed value of a volume component with its override state; the clamped
//     int and float, min float, float range (a Vector2 with both ends clamped), bool, colour, enum
//     and texture kinds. A parameter either interpolates (numbers, ranges, colours: lerp by the
//     volume's weight, ints truncated) or steps (bools, enums, textures and every parameter made
//     with interpolate false: the volume's value as soon as its weight is above 0).
//   VolumeComponent: a named set of parameters in declaration order, an `active` switch, IsActive
//     (what a pass asks; true unless the component says otherwise), IsTileCompatible (false by
//     default) and GetHashCode, a stable hash of every parameter's value and override state (the
//     same values always give the same number, in every run).
//   VolumeProfile: an asset holding at most one component per type (Add, TryGet, Has, Remove).
//   Volume: the scene component: global flag, weight, priority, the shared profile and the
//     per-object profile (profile(): made on first use as a copy of the shared one; from then on the
//     volume reads it instead of the shared one).
//   VolumeStack / VolumeManager: the blended values. Update starts every stack component from its
//     type's defaults and blends the enabled global volumes on active objects in priority order
//     (lowest first; equal priorities in the order they were enabled): each overridden parameter of
//     each active profile component moves toward the volume's value by the volume's weight. The
//     stack is queried per component type (GetComponent<T>), made on first query (and blended then).
// Built-in components: DepthOfField, FilmGrain (types 0..9 and Custom = 10), ChromaticAberration.
// Main thread only. Does not: local (collider-bounded) volumes, blend distances, layer masks: a
// volume that is not global is skipped.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/net/Texture2D.h"

namespace engine {

class VolumeParameter {
public:
    virtual ~VolumeParameter() = default;
    bool overrideState = false;
    bool interpolates() const { return interpolate_; }
    // Value and override state of another parameter of the same kind.
    virtual void CopyFrom(const VolumeParameter& other) = 0;
    // Toward `to` by t (see the top of this file).
    virtual void Interp(const VolumeParameter& to, float t) = 0;
    virtual int32_t GetHashCode() const = 0;

protected:
    explicit VolumeParameter(bool overridden, bool interpolate) : overrideState(overridden), interpolate_(interpolate) {}
    bool interpolate_;
};

namespace detail {
inline int32_t HashBits(float f) { return std::bit_cast<int32_t>(f); }
inline int32_t Combine(int32_t h, int32_t v) { return int32_t(uint32_t(h) * 23u + uint32_t(v)); }
template <class T>
int32_t HashValue(const T& v) {
    if constexpr (std::is_same_v<T, float>) return HashBits(v);
    else if constexpr (std::is_same_v<T, bool>) return v ? 1 : 0;
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) return int32_t(v);
    else if constexpr (std::is_same_v<T, Vector2>) return Combine(HashBits(v.x), HashBits(v.y));
    else if constexpr (std::is_same_v<T, Color>)
        return Combine(Combine(Combine(HashBits(v.r), HashBits(v.g)), HashBits(v.b)), HashBits(v.a));
    else return v ? v->GetInstanceID() : 0;  // object references
}
}  // namespace detail

template <class T>
class VolumeParameterOf : public VolumeParameter {
public:
    explicit VolumeParameterOf(T value = T{}, bool overridden = false, bool interpolate = Lerpable)
        : VolumeParameter(overridden, interpolate && Lerpable), value_(value) {}

    const T& value() const { return value_; }
    void SetValue(T v) { value_ = Clamp(v); }
    // Sets the value and turns the override on (what an authored profile does).
    void Override(T v) {
        overrideState = true;
        SetValue(v);
    }

    void CopyFrom(const VolumeParameter& other) override {
        const auto& o = static_cast<const VolumeParameterOf<T>&>(other);
        value_ = o.value_;
        overrideState = o.overrideState;
    }
    void Interp(const VolumeParameter& to, float t) override {
        const T& b = static_cast<const VolumeParameterOf<T>&>(to).value_;
        if constexpr (Lerpable) {
            if (interpolate_) {
                value_ = Clamp(Lerp(value_, b, t));
                return;
            }
        }
        if (t > 0) value_ = b;
    }
    int32_t GetHashCode() const override {
        int32_t h = 17;
        h = detail::Combine(h, overrideState ? 1 : 0);
        return detail::Combine(h, detail::HashValue(value_));
    }

protected:
    static constexpr bool Lerpable = std::is_same_v<T, float> || std::is_same_v<T, int> ||
                                     std::is_same_v<T, Vector2> || std::is_same_v<T, Color>;
    virtual T Clamp(T v) const { return v; }
    static T Lerp(const T& a, const T& b, float t) {
        // a (1 - t) + b t: a full weight gives exactly the volume's value.
        auto f = [t](float x, float y) { return x * (1 - t) + y * t; };
        if constexpr (std::is_same_v<T, int>) return int(f(float(a), float(b)));
        else if constexpr (std::is_same_v<T, float>) return f(a, b);
        else if constexpr (std::is_same_v<T, Vector2>) return {f(a.x, b.x), f(a.y, b.y)};
        else if constexpr (std::is_same_v<T, Color>) return {f(a.r, b.r), f(a.g, b.g), f(a.b, b.b), f(a.a, b.a)};
        else return t > 0 ? b : a;
    }
    T value_;
};

using IntParameter = VolumeParameterOf<int>;
using FloatParameter = VolumeParameterOf<float>;
using BoolParameter = VolumeParameterOf<bool>;
using TextureParameter = VolumeParameterOf<Ref<Texture2D>>;
template <class E>
using EnumParameter = VolumeParameterOf<E>;

class ClampedIntParameter : public IntParameter {
public:
    ClampedIntParameter(int value, int minimum, int maximum, bool overridden = false)
        : IntParameter(value, overridden), min(minimum), max(maximum) {
        SetValue(value);
    }
    const int min, max;

protected:
    int Clamp(int v) const override { return v < min ? min : (v > max ? max : v); }
};

class ClampedFloatParameter : public FloatParameter {
public:
    ClampedFloatParameter(float value, float minimum, float maximum, bool overridden = false)
        : FloatParameter(value, overridden), min(minimum), max(maximum) {
        SetValue(value);
    }
    const float min, max;

protected:
    float Clamp(float v) const override { return v < min ? min : (v > max ? max : v); }
};

class MinFloatParameter : public FloatParameter {
public:
    MinFloatParameter(float value, float minimum, bool overridden = false) : FloatParameter(value, overridden), min(minimum) {
        SetValue(value);
    }
    const float min;

protected:
    float Clamp(float v) const override { return v < min ? min : v; }
};

// Both ends clamped to [min, max]; interpolate false for ranges that must not blend.
class FloatRangeParameter : public VolumeParameterOf<Vector2> {
public:
    FloatRangeParameter(Vector2 value, float minimum, float maximum, bool overridden = false, bool interpolate = true)
        : VolumeParameterOf<Vector2>(value, overridden, interpolate), min(minimum), max(maximum) {
        SetValue(value);
    }
    const float min, max;

protected:
    Vector2 Clamp(Vector2 v) const override {
        auto c = [&](float f) { return f < min ? min : (f > max ? max : f); };
        return {c(v.x), c(v.y)};
    }
};

class ColorParameter : public VolumeParameterOf<Color> {
public:
    explicit ColorParameter(Color value, bool hdrColor = false, bool showAlphaChannel = true, bool overridden = false)
        : VolumeParameterOf<Color>(value, overridden), hdr(hdrColor), showAlpha(showAlphaChannel) {}
    const bool hdr, showAlpha;
};

class VolumeComponent : public Object {
public:
    VolumeComponent() = default;
    VolumeComponent(const VolumeComponent&) = delete;  // parameters are registered by address

    bool active = true;
    const std::vector<VolumeParameter*>& parameters() const { return parameters_; }
    virtual bool IsActive() const { return true; }
    virtual bool IsTileCompatible() const { return false; }
    int32_t GetHashCode() const;
    // A new component of the same type with this one's values and override states.
    virtual std::unique_ptr<VolumeComponent> CloneUnregistered() const = 0;
    // Values and override states of every parameter of `other` (same type).
    void CopyValuesFrom(const VolumeComponent& other);
    void SetAllOverridesTo(bool state);

protected:
    std::vector<VolumeParameter*> parameters_;
};

// The clone step every concrete component gets.
template <class Self>
class VolumeComponentOf : public VolumeComponent {
public:
    std::unique_ptr<VolumeComponent> CloneUnregistered() const override {
        auto c = std::make_unique<Self>();
        c->SetName(name());
        c->active = active;
        c->CopyValuesFrom(*this);
        return c;
    }
};

class VolumeProfile final : public Object {
public:
    explicit VolumeProfile(std::string name = "VolumeProfile") : Object(std::move(name)) {}
    std::vector<Ref<VolumeComponent>> components;

    // Adds a component of that type (null when the profile has one already); overrides: every
    // parameter's override state set.
    template <class T>
    Ref<T> Add(bool overrides = false) {
        if (Has<T>()) return {};
        Ref<T> c = Object::Create<T>();
        c->SetName(c->GetTypeName());
        if (overrides) c->SetAllOverridesTo(true);
        components.push_back(c);
        ++version_;
        return c;
    }
    template <class T>
    bool TryGet(Ref<T>* out) const {
        for (const auto& c : components)
            if (Ref<T> t = c.template As<T>()) {
                if (out) *out = t;
                return true;
            }
        return false;
    }
    template <class T>
    bool Has() const {
        return TryGet<T>(nullptr);
    }
    template <class T>
    void Remove() {
        std::erase_if(components, [](const Ref<VolumeComponent>& c) { return bool(c.template As<T>()); });
        ++version_;
    }
    // A copy with copies of every component (a volume's per-object profile).
    Ref<VolumeProfile> Clone() const;

private:
    int version_ = 0;
};

class Volume final : public Component {
public:
    bool isGlobal = true;
    float weight = 1;
    float priority = 0;
    Ref<VolumeProfile> sharedProfile;

    // The per-object profile, copied from the shared one on first use (an empty profile when there
    // is none); the volume blends it from then on.
    Ref<VolumeProfile> profile();
    bool HasInstantiatedProfile() const { return bool(instance_); }
    // What the volume blends: the per-object profile once made, else the shared one.
    Ref<VolumeProfile> profileRef() const { return instance_ ? instance_ : sharedProfile; }

    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<VolumeProfile> instance_;
};

class VolumeStack {
public:
    template <class T>
    T* GetComponent() {
        return static_cast<T*>(Get(typeid(T), [] { return std::unique_ptr<VolumeComponent>(new T()); }));
    }
    VolumeComponent* Get(std::type_index type, const std::function<std::unique_ptr<VolumeComponent>()>& make);
    void Clear() { entries_.clear(); }

private:
    friend class VolumeManager;
    struct Entry {
        std::unique_ptr<VolumeComponent> value;
        std::unique_ptr<VolumeComponent> defaults;
    };
    std::unordered_map<std::type_index, Entry> entries_;
};

class VolumeManager {
public:
    static VolumeManager& Instance();
    VolumeStack& stack() { return stack_; }
    // Blends the stack anew from the enabled volumes (see the top of this file).
    void Update();
    // Enabled volumes in the order they were enabled (the Volume component keeps this list).
    const std::vector<Ref<Volume>>& volumes() const { return volumes_; }
    void Register(const Ref<Volume>& v);
    void Unregister(const Volume* v);
    int updateCount() const { return updates_; }
    void Reset();  // tests: no volumes, an empty stack

private:
    friend class VolumeStack;
    void Blend(std::type_index type, VolumeComponent& into, const VolumeComponent& defaults) const;
    VolumeStack stack_;
    std::vector<Ref<Volume>> volumes_;
    int updates_ = 0;
};

// Built-in post-processing components the pipeline's own stack and the system's passes read.
enum class DepthOfFieldMode { Off = 0, Gaussian = 1, Bokeh = 2 };

class DepthOfField final : public VolumeComponentOf<DepthOfField> {
public:
    DepthOfField();
    EnumParameter<DepthOfFieldMode> mode{DepthOfFieldMode::Off};
    MinFloatParameter gaussianStart{10, 0};
    MinFloatParameter gaussianEnd{30, 0};
    ClampedFloatParameter gaussianMaxRadius{1, 0.5f, 1.5f};
    BoolParameter highQualitySampling{false};
    MinFloatParameter focusDistance{10, 0.1f};
    ClampedFloatParameter aperture{5.6f, 1, 32};
    ClampedFloatParameter focalLength{50, 1, 300};
    ClampedIntParameter bladeCount{5, 3, 9};
    ClampedFloatParameter bladeCurvature{1, 0, 1};
    ClampedFloatParameter bladeRotation{0, -180, 180};
    bool IsActive() const override { return mode.value() != DepthOfFieldMode::Off; }
};

enum class FilmGrainLookup {
    Thin1 = 0, Thin2 = 1, Medium1 = 2, Medium2 = 3, Medium3 = 4, Medium4 = 5, Medium5 = 6, Medium6 = 7,
    Large01 = 8, Large02 = 9, Custom = 10,
};

class FilmGrain final : public VolumeComponentOf<FilmGrain> {
public:
    FilmGrain();
    EnumParameter<FilmGrainLookup> type{FilmGrainLookup::Thin1};
    ClampedFloatParameter intensity{0, 0, 1};
    ClampedFloatParameter response{0.8f, 0, 1};
    TextureParameter texture{{}};
    bool IsActive() const override {
        return intensity.value() > 0 && (type.value() != FilmGrainLookup::Custom || bool(texture.value()));
    }
};

class ChromaticAberration final : public VolumeComponentOf<ChromaticAberration> {
public:
    ChromaticAberration();
    ClampedFloatParameter intensity{0, 0, 1};
    bool IsActive() const override { return intensity.value() > 0; }
};

}  // namespace engine
