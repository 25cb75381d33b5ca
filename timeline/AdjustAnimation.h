// AdjustAnimation: the adjust-animation track. An AdjustAnimationAsset (a data asset) keeps keyed
// local positions, scales and rotations; the track's behaviour samples them at the clip's local time
// on every frame and places the bound transform. Each channel keeps an editable map (Datas) and
// its stored form, two parallel lists (m_Keys, m_Values) that the evaluation reads in stored order
// (ascending key times expected; nothing sorts them). Before a save the lists are rebuilt from
// Datas; after a load Datas is rebuilt from the lists.
// The x of every position is divided by AdjustWidth, (2 x screen height) / screen width, worked
// out at the first evaluation of a non-empty position channel (once per process). Reverse mirrors
// positions and scales along x. "No value" is the channel class's ErrorVal sentinel.
// Stored lists of unequal length (kept after the after-load warning) are walked to the shorter
// length, and a channel with an empty or missing list has no value.
// Main thread only. Does not: sort keys, or follow screen size changes after the first evaluation.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/asset/DataAsset.h"
#include "engine/core/Math.h"
#include "timeline/TimelineBehaviourBase.h"
#include "timeline/TrackPattern.h"

namespace angler {

// Key time -> value, enumerated in insertion order.
template <class V>
class KeyedValues {
public:
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    // False when the key time is already there.
    bool Add(float key, V value) {
        if (Find(key)) return false;
        entries_.emplace_back(key, value);
        return true;
    }
    void Set(float key, V value) {
        if (V* v = Find(key)) *v = value;
        else entries_.emplace_back(key, value);
    }
    bool Remove(float key) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].first == key) {
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }
    V* Find(float key) {
        for (auto& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    void clear() { entries_.clear(); }
    const std::vector<std::pair<float, V>>& entries() const { return entries_; }

private:
    std::vector<std::pair<float, V>> entries_;
};

// One keyed channel of values V; Name is the class name its after-load warning carries.
template <class V>
class AdjustAnimationNode : public engine::ISerializationCallbackReceiver {
public:
    KeyedValues<V> Datas;
    std::optional<std::vector<float>> m_Keys;
    std::optional<std::vector<V>> m_Values;

    // The value at `time`, or `errorVal` for no value.
    V EvaluateWith(float time, const V& errorVal) const;
    void OnBeforeSerialize() override;
    void OnAfterDeserialize() override;

protected:
    virtual const char* WarningClass() const = 0;
    virtual V Interpolate(const V& a, const V& b, float t) const = 0;
};

class AdjustAnimationNodeVec : public AdjustAnimationNode<engine::Vector3> {
public:
    static inline engine::Vector3 ErrorVal{-1.0f, -2.222f, -33333.0f};
    engine::Vector3 Evaluate(float time) const { return EvaluateWith(time, ErrorVal); }

protected:
    const char* WarningClass() const override { return "AdjustAnimationNodeVec"; }
    engine::Vector3 Interpolate(const engine::Vector3& a, const engine::Vector3& b, float t) const override {
        return engine::Vector3::Lerp(a, b, t);
    }
};

class AdjustAnimationNodeQuaternion : public AdjustAnimationNode<engine::Quaternion> {
public:
    static inline engine::Quaternion ErrorVal{-1.0f, -2.22f, -3.0f, -555.234f};
    engine::Quaternion Evaluate(float time) const { return EvaluateWith(time, ErrorVal); }

protected:
    const char* WarningClass() const override { return "AdjustAnimationAsset"; }
    engine::Quaternion Interpolate(const engine::Quaternion& a, const engine::Quaternion& b, float t) const override {
        return engine::Quaternion::Lerp(a, b, t);
    }
};

class AdjustAnimationAsset : public engine::DataAsset {
public:
    float Duration = 0;
    int64_t CreateTime = 0;
    bool Reverse = false;
    std::shared_ptr<AdjustAnimationNodeVec> Position = std::make_shared<AdjustAnimationNodeVec>();
    std::shared_ptr<AdjustAnimationNodeVec> Scale = std::make_shared<AdjustAnimationNodeVec>();
    std::shared_ptr<AdjustAnimationNodeQuaternion> Rotation = std::make_shared<AdjustAnimationNodeQuaternion>();
    // 1024: not yet computed.
    static inline float AdjustWidth = 1024.0f;

    engine::Vector3 Evaluate(float time, bool isPosition) const;
    engine::Quaternion Evaluate(float time) const;

    // Unix seconds now; and the local date and time ("yyyy-MM-dd HH:mm:ss") of a Unix time.
    static int64_t GetTimestamp();
    static std::string GetDateTime(int64_t timestamp);

    void OnBeforeSerialize() override;
    void OnAfterDeserialize() override;
    void WriteFields(engine::DataWriter& out) const override;
    void ReadFields(const engine::DataReader& in) override;
};

class AdjustAnimationBehaviour : public TimelineBehaviourBase {
public:
    engine::Ref<AdjustAnimationAsset> AnimationAsset;
    engine::Ref<engine::Transform> clipController;
    engine::Ref<engine::Transform> clipParent;

protected:
    void Inherit_OnBehaviourPlay(engine::Playable playable, const engine::FrameData& info) override;
    void Inherit_ProcessFrame(engine::Playable playable, const engine::FrameData& info,
                              const engine::Ref<engine::Object>& playerData) override;
};

class AdjustAnimationMixerBehaviour : public MixerOf<AdjustAnimationBehaviour> {};

class AdjustAnimationClip : public ClipAssetOf<AdjustAnimationBehaviour> {};

class AdjustAnimationTrack : public TrackOf<AdjustAnimationMixerBehaviour, AdjustAnimationClip> {
public:
    using TrackOf::TrackOf;
};

}  // namespace angler
