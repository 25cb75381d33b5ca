// AnimationEventListener: lets scripts attach callbacks to points in time of the clips that the
// object's animator plays. Adding a callback at a time adds, once, an animation event to the clip
// itself that calls "OnAnimEvent" with the event name "<clip>_<time>" (the time in the default
// text form of a single-precision number) as its string parameter; the listener routes each such
// event to the callbacks of that name, in the order they were added. Events stay on the clips for
// the rest of the process (they also fire for other animators that play the clip); removing only
// detaches callbacks.
// A callback is an AnimEventDelegate: a function with an identity key, so the same callback can be
// removed later (the latest registration of that key goes first).
// Main thread only. Does not: remove events from clips, or look at clips outside the animator's
// controller.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"

namespace angler {

class AnimEventDelegate {
public:
    using Fn = std::function<void(const engine::AnimationEvent&)>;
    AnimEventDelegate() = default;
    // A fresh identity per delegate made this way.
    explicit AnimEventDelegate(Fn fn);
    AnimEventDelegate(Fn fn, uintptr_t key) : fn_(std::move(fn)), key_(key) {}
    void operator()(const engine::AnimationEvent& e) const {
        if (fn_) fn_(e);
    }
    uintptr_t key() const { return key_; }
    explicit operator bool() const { return static_cast<bool>(fn_); }

private:
    Fn fn_;
    uintptr_t key_ = 0;
};

class AnimationEventListener final : public engine::Component, public engine::AnimationEventReceiver {
public:
    class AnimEvent {
    public:
        void AddListener(const AnimEventDelegate& callback) { animEventAction_.push_back(callback); }
        void RemoveListener(const AnimEventDelegate& callback);
        void RemoveAllListeners() { animEventAction_.clear(); }
        void Invoke(const engine::AnimationEvent& e) const;
        size_t listenerCount() const { return animEventAction_.size(); }

    private:
        std::vector<AnimEventDelegate> animEventAction_;
    };

    void Awake() override;

    engine::Ref<engine::AnimationClip> getAnimationClip(std::string_view animName) const;
    bool AddEvent(std::string_view animName, const AnimEventDelegate& callback);
    bool AddEvent(std::string_view animName, float time, const AnimEventDelegate& callback);
    bool AddEvent(const engine::Ref<engine::AnimationClip>& clip, float time,
                  const AnimEventDelegate& callback);
    bool AddListener(std::string_view animName, const std::string& eventName,
                     const AnimEventDelegate& callback);
    bool AddListener(const engine::Ref<engine::AnimationClip>& clip, const std::string& eventName,
                     const AnimEventDelegate& callback);
    bool RemoveEvent(std::string_view animName, float time, const AnimEventDelegate& callback);
    bool RemoveAllListeners();
    void OnAnimEvent(const engine::AnimationEvent& animationEvent);
    static bool isAnimationEventExist(const engine::Ref<engine::AnimationClip>& clip,
                                      std::string_view eventName);

    // "<clip>_<time>".
    static std::string EventName(std::string_view clipName, float time);

    engine::Ref<engine::Animator> animator;
    const std::map<std::string, AnimEvent, std::less<>>& animEventMap() const { return animEventMap_; }

    bool ReceiveAnimationEvent(std::string_view functionName, const engine::AnimationEvent& event) override;

private:
    std::map<std::string, AnimEvent, std::less<>> animEventMap_;
};

}  // namespace angler
