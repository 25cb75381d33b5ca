#include "components/AnimationEventListener.h"

#include <atomic>

#include "foundation/util/StringUtility.h"

namespace angler {

namespace {
std::atomic<uintptr_t> gNextKey{1};
}

AnimEventDelegate::AnimEventDelegate(Fn fn) : fn_(std::move(fn)), key_(gNextKey.fetch_add(1)) {}

void AnimationEventListener::AnimEvent::RemoveListener(const AnimEventDelegate& callback) {
    for (auto it = animEventAction_.rbegin(); it != animEventAction_.rend(); ++it) {
        if (it->key() == callback.key()) {
            animEventAction_.erase(std::next(it).base());
            return;
        }
    }
}

void AnimationEventListener::AnimEvent::Invoke(const engine::AnimationEvent& e) const {
    // A copy: a callback may add or remove listeners while the list is called.
    std::vector<AnimEventDelegate> list = animEventAction_;
    for (const AnimEventDelegate& d : list) d(e);
}

void AnimationEventListener::Awake() {
    animator = GetComponent<engine::Animator>();
    animEventMap_.clear();
}

std::string AnimationEventListener::EventName(std::string_view clipName, float time) {
    return StringUtility::Format("{0}_{1}", clipName, time);
}

engine::Ref<engine::AnimationClip> AnimationEventListener::getAnimationClip(std::string_view animName) const {
    engine::Animator* a = animator.get();
    engine::RuntimeAnimatorController* c = a ? a->runtimeAnimatorController().get() : nullptr;
    if (!c) return {};
    for (const auto& clip : c->animationClips()) {
        if (clip && clip->name() == animName) return clip;
    }
    return {};
}

bool AnimationEventListener::AddEvent(std::string_view animName, const AnimEventDelegate& callback) {
    engine::Ref<engine::AnimationClip> clip = getAnimationClip(animName);
    if (!clip) return false;
    return AddEvent(clip, clip->length(), callback);
}

bool AnimationEventListener::AddEvent(std::string_view animName, float time,
                                      const AnimEventDelegate& callback) {
    return AddEvent(getAnimationClip(animName), time, callback);
}

bool AnimationEventListener::AddEvent(const engine::Ref<engine::AnimationClip>& clip, float time,
                                      const AnimEventDelegate& callback) {
    engine::AnimationClip* c = clip.get();
    if (!c) return false;
    std::string name = EventName(c->name(), time);
    auto it = animEventMap_.find(name);
    if (it == animEventMap_.end()) {
        if (!isAnimationEventExist(clip, name)) {
            engine::AnimationEvent e;
            e.time = time;
            e.functionName = "OnAnimEvent";
            e.stringParameter = name;
            c->AddEvent(std::move(e));
        }
        it = animEventMap_.emplace(name, AnimEvent{}).first;
    }
    it->second.AddListener(callback);
    return true;
}

bool AnimationEventListener::AddListener(std::string_view animName, const std::string& eventName,
                                         const AnimEventDelegate& callback) {
    return AddListener(getAnimationClip(animName), eventName, callback);
}

bool AnimationEventListener::AddListener(const engine::Ref<engine::AnimationClip>& clip,
                                         const std::string& eventName, const AnimEventDelegate& callback) {
    if (!clip) return false;
    animEventMap_[eventName].AddListener(callback);
    return true;
}

bool AnimationEventListener::RemoveEvent(std::string_view animName, float time,
                                         const AnimEventDelegate& callback) {
    if (!getAnimationClip(animName)) return false;
    auto it = animEventMap_.find(EventName(animName, time));
    if (it == animEventMap_.end()) return false;
    it->second.RemoveListener(callback);
    return true;
}

bool AnimationEventListener::RemoveAllListeners() {
    animEventMap_.clear();
    return true;
}

void AnimationEventListener::OnAnimEvent(const engine::AnimationEvent& animationEvent) {
    auto it = animEventMap_.find(animationEvent.stringParameter);
    if (it == animEventMap_.end()) return;
    // The entry is copied out: a callback may clear the map.
    AnimEvent entry = it->second;
    entry.Invoke(animationEvent);
}

bool AnimationEventListener::isAnimationEventExist(const engine::Ref<engine::AnimationClip>& clip,
                                                   std::string_view eventName) {
    if (!clip) return false;
    for (const auto& e : clip->events()) {
        if (e.stringParameter == eventName) return true;
    }
    return false;
}

bool AnimationEventListener::ReceiveAnimationEvent(std::string_view functionName,
                                                   const engine::AnimationEvent& event) {
    if (functionName != "OnAnimEvent") return false;
    OnAnimEvent(event);
    return true;
}

}  // namespace angler
