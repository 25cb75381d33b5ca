// AdjustAnimation: channel evaluation, the stored form and the behaviour's placement.
#include "timeline/AdjustAnimation.h"

#include <algorithm>
#include <ctime>

#include "engine/core/Debug.h"
#include "engine/core/Screen.h"

namespace angler {

template <class V>
V AdjustAnimationNode<V>::EvaluateWith(float time, const V& errorVal) const {
    if (Datas.empty() || !m_Keys || !m_Values || m_Keys->empty() || m_Values->empty()) return errorVal;
    const std::vector<float>& k = *m_Keys;
    const std::vector<V>& v = *m_Values;
    if (time < 0) return v[0];
    const size_t n = std::min(k.size(), v.size());
    for (size_t i = 0; i < n; ++i) {
        if (!(time < k[i])) continue;
        if (i == 0) return v[0];
        const float span = k[i] - k[i - 1];
        const float t = span != 0 ? std::clamp((time - k[i - 1]) / span, 0.0f, 1.0f) : 1.0f;
        return Interpolate(v[i - 1], v[i], t);
    }
    return errorVal;
}

template <class V>
void AdjustAnimationNode<V>::OnBeforeSerialize() {
    m_Keys.emplace();
    m_Values.emplace();
    for (const auto& [key, value] : Datas.entries()) {
        m_Keys->push_back(key);
        m_Values->push_back(value);
    }
}

template <class V>
void AdjustAnimationNode<V>::OnAfterDeserialize() {
    Datas.clear();
    if (!m_Keys || !m_Values) return;
    size_t n = m_Keys->size();
    if (m_Keys->size() != m_Values->size()) {
        engine::Debug::LogWarning(std::string(WarningClass()) + ":OnAfterDeserialize error!!!!");
        n = std::min(m_Keys->size(), m_Values->size());
    }
    for (size_t i = 0; i < n; ++i) {
        if (!Datas.Add((*m_Keys)[i], (*m_Values)[i])) {
            engine::Debug::LogError(std::string(WarningClass()) + ":OnAfterDeserialize: the key time " +
                                    std::to_string((*m_Keys)[i]) + " is already present");
            return;
        }
    }
}

template class AdjustAnimationNode<engine::Vector3>;
template class AdjustAnimationNode<engine::Quaternion>;

engine::Vector3 AdjustAnimationAsset::Evaluate(float time, bool isPosition) const {
    if (isPosition) {
        if (Position && !Position->Datas.empty()) {
            engine::Vector3 p = Position->Evaluate(time);
            if (std::fabs(AdjustWidth - 1024.0f) <= 1.0f) {
                AdjustWidth = (2.0f * static_cast<float>(engine::Screen::height())) / static_cast<float>(engine::Screen::width());
            }
            if (p == AdjustAnimationNodeVec::ErrorVal) return p;
            return {p.x / AdjustWidth, p.y, p.z};
        }
    } else if (Scale && !Scale->Datas.empty()) {
        return Scale->Evaluate(time);
    }
    return AdjustAnimationNodeVec::ErrorVal;
}

engine::Quaternion AdjustAnimationAsset::Evaluate(float time) const {
    if (Rotation && !Rotation->Datas.empty()) return Rotation->Evaluate(time);
    return AdjustAnimationNodeQuaternion::ErrorVal;
}

int64_t AdjustAnimationAsset::GetTimestamp() { return static_cast<int64_t>(std::time(nullptr)); }

std::string AdjustAnimationAsset::GetDateTime(int64_t timestamp) {
    std::time_t t = static_cast<std::time_t>(timestamp);
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

void AdjustAnimationAsset::OnBeforeSerialize() {
    if (Position) Position->OnBeforeSerialize();
    if (Scale) Scale->OnBeforeSerialize();
    if (Rotation) Rotation->OnBeforeSerialize();
}

void AdjustAnimationAsset::OnAfterDeserialize() {
    if (Position) Position->OnAfterDeserialize();
    if (Scale) Scale->OnAfterDeserialize();
    if (Rotation) Rotation->OnAfterDeserialize();
}

namespace {
template <class Node, class WriteList>
void WriteChannel(engine::DataWriter& out, const char* name, const std::shared_ptr<Node>& node, WriteList write) {
    if (!node) return;
    engine::DataWriter c = out.Child(name);
    if (node->m_Keys) c.FloatList("m_Keys", *node->m_Keys);
    if (node->m_Values) write(c, *node->m_Values);
}
}  // namespace

void AdjustAnimationAsset::WriteFields(engine::DataWriter& out) const {
    out.Float("Duration", Duration);
    out.Int64("CreateTime", CreateTime);
    out.Bool("Reverse", Reverse);
    WriteChannel(out, "Position", Position, [](engine::DataWriter& w, const auto& v) { w.Vector3List("m_Values", v); });
    WriteChannel(out, "Scale", Scale, [](engine::DataWriter& w, const auto& v) { w.Vector3List("m_Values", v); });
    WriteChannel(out, "Rotation", Rotation, [](engine::DataWriter& w, const auto& v) { w.QuaternionList("m_Values", v); });
}

void AdjustAnimationAsset::ReadFields(const engine::DataReader& in) {
    // Gathered first, taken only when everything read: a bad field leaves the asset as it was.
    auto duration = in.Float("Duration");
    auto createTime = in.Int64("CreateTime");
    auto reverse = in.Bool("Reverse");
    struct VecLists {
        std::optional<std::vector<float>> keys;
        std::optional<std::vector<engine::Vector3>> values;
        bool present = false;
    } position, scale;
    std::optional<std::vector<float>> rotationKeys;
    std::optional<std::vector<engine::Quaternion>> rotationValues;
    bool rotationPresent = false;
    auto readVec = [&](const char* name, VecLists& out) {
        if (auto c = in.Child(name)) {
            out.present = true;
            out.keys = c->FloatList("m_Keys");
            out.values = c->Vector3List("m_Values");
        }
    };
    readVec("Position", position);
    readVec("Scale", scale);
    if (auto c = in.Child("Rotation")) {
        rotationPresent = true;
        rotationKeys = c->FloatList("m_Keys");
        rotationValues = c->QuaternionList("m_Values");
    }
    if (!in.ok()) return;
    if (duration) Duration = *duration;
    if (createTime) CreateTime = *createTime;
    if (reverse) Reverse = *reverse;
    auto takeVec = [](std::shared_ptr<AdjustAnimationNodeVec>& node, VecLists& lists) {
        if (!lists.present) return;
        if (!node) node = std::make_shared<AdjustAnimationNodeVec>();
        node->m_Keys = std::move(lists.keys);
        node->m_Values = std::move(lists.values);
    };
    takeVec(Position, position);
    takeVec(Scale, scale);
    if (rotationPresent) {
        if (!Rotation) Rotation = std::make_shared<AdjustAnimationNodeQuaternion>();
        Rotation->m_Keys = std::move(rotationKeys);
        Rotation->m_Values = std::move(rotationValues);
    }
}

void AdjustAnimationBehaviour::Inherit_OnBehaviourPlay(engine::Playable playable, const engine::FrameData& info) {
    TimelineBehaviourBase::Inherit_OnBehaviourPlay(playable, info);
    clipParent = {};
}

void AdjustAnimationBehaviour::Inherit_ProcessFrame(engine::Playable playable, const engine::FrameData& info,
                                                    const engine::Ref<engine::Object>& playerData) {
    TimelineBehaviourBase::Inherit_ProcessFrame(playable, info, playerData);
    AdjustAnimationAsset* asset = AnimationAsset.get();
    if (!asset) return;
    clipController = playerData.As<engine::Transform>();
    engine::Transform* target = clipController.get();
    if (!target) return;
    if (!clipParent) clipParent = target->parent();
    const float t = static_cast<float>(playable.GetTime());

    engine::Vector3 p = asset->Evaluate(t, true);
    if (!(p == AdjustAnimationNodeVec::ErrorVal)) {
        engine::Vector3 local{asset->Reverse ? -p.x : p.x, p.y, p.z};
        if (engine::Transform* parent = clipParent.get()) local = local - parent->localPosition();
        target->SetLocalPosition(local);
    }
    engine::Vector3 s = asset->Evaluate(t, false);
    if (!(s == AdjustAnimationNodeVec::ErrorVal)) {
        target->SetLocalScale({asset->Reverse ? -s.x : s.x, s.y, s.z});
    } else {
        target->SetLocalScale({asset->Reverse ? -1.0f : 1.0f, 1.0f, 1.0f});
    }
    engine::Quaternion r = asset->Evaluate(t);
    if (!(r == AdjustAnimationNodeQuaternion::ErrorVal)) target->SetLocalRotation(r);
}

}  // namespace angler
