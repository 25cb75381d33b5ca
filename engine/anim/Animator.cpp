#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"

namespace engine {

void AnimationClip::AddEvent(AnimationEvent event) {
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(at, std::move(event));
}

void AnimationClip::SampleAnimation(const Ref<GameObject>& target, float time) const {
    GameObject* go = target.get();
    if (!go || !sampler_) return;
    sampler_(*go, std::clamp(time, 0.0f, length_));
}

void RuntimeAnimatorController::AddState(std::string stateName, const Ref<AnimationClip>& clip, float speed) {
    states_.push_back({std::move(stateName), clip, speed});
}

const RuntimeAnimatorController::State* RuntimeAnimatorController::FindState(std::string_view stateName) const {
    for (const State& s : states_) {
        if (s.name == stateName) return &s;
    }
    return nullptr;
}

std::vector<Ref<AnimationClip>> RuntimeAnimatorController::animationClips() const {
    std::vector<Ref<AnimationClip>> out;
    for (const State& s : states_) {
        if (!s.clip) continue;
        if (std::find(out.begin(), out.end(), s.clip) == out.end()) out.push_back(s.clip);
    }
    return out;
}

void Animator::SetRuntimeAnimatorController(const Ref<RuntimeAnimatorController>& controller) {
    controller_ = controller;
    current_ = {};
    next_ = {};
    fading_ = false;
    autoEntered_ = true;
    RuntimeAnimatorController* c = controller_.get();
    if (c && !c->states().empty()) current_ = Enter(c->states().front(), 0);
}

Animator::Playing Animator::Enter(const RuntimeAnimatorController::State& state, float startTime) const {
    Playing p;
    p.name = state.name;
    p.clip = state.clip;
    p.stateSpeed = state.speed;
    p.time = startTime;
    p.totalTime = startTime;
    return p;
}

std::string Animator::Play(std::string_view stateName, float normalizedTime) {
    RuntimeAnimatorController* c = controller_.get();
    const RuntimeAnimatorController::State* s = c ? c->FindState(stateName) : nullptr;
    if (!s) {
        std::string why = c ? "Animator.Play: state '" + std::string(stateName) + "' not found"
                            : "Animator.Play: no controller";
        Debug::LogWarning(why);
        return why;
    }
    float length = s->clip ? s->clip->length() : 0;
    float start = std::clamp(normalizedTime, 0.0f, 1.0f) * length;
    current_ = Enter(*s, start);
    next_ = {};
    fading_ = false;
    autoEntered_ = true;
    return {};
}

std::string Animator::CrossFade(std::string_view stateName, float durationSeconds) {
    RuntimeAnimatorController* c = controller_.get();
    const RuntimeAnimatorController::State* s = c ? c->FindState(stateName) : nullptr;
    if (!s) {
        std::string why = c ? "Animator.CrossFade: state '" + std::string(stateName) + "' not found"
                            : "Animator.CrossFade: no controller";
        Debug::LogWarning(why);
        return why;
    }
    autoEntered_ = true;
    if (durationSeconds <= 0 || current_.name.empty()) {
        current_ = Enter(*s, 0);
        next_ = {};
        fading_ = false;
        return {};
    }
    next_ = Enter(*s, 0);
    fading_ = true;
    fadeLeft_ = durationSeconds;
    return {};
}

bool Animator::isPlaying() const {
    if (fading_) return true;
    return !current_.name.empty() && !current_.ended;
}

float Animator::normalizedTime() const {
    AnimationClip* clip = current_.clip.get();
    if (!clip || clip->length() <= 0) return 0;
    return current_.totalTime / clip->length();
}

void Animator::Start() {
    // A controller set before the first frame already entered its default state.
    if (!autoEntered_ && controller_) SetRuntimeAnimatorController(controller_);
}

void Animator::Update() { Advance(Time::deltaTime()); }

void Animator::Advance(float dt) {
    if (dt < 0) dt = 0;
    float step = dt * speed;
    if (!current_.name.empty()) Run(current_, step);
    if (fading_) {
        Run(next_, step);
        fadeLeft_ -= step;
        if (fadeLeft_ <= 0) {
            current_ = std::move(next_);
            next_ = {};
            fading_ = false;
        }
    }
}

void Animator::Run(Playing& p, float dt) {
    AnimationClip* clip = p.clip.get();
    if (!clip || p.ended) return;
    bool first = !p.entered;
    p.entered = true;
    float length = clip->length();
    float from = p.time;
    float advance = dt * p.stateSpeed;
    float to = from + advance;
    p.totalTime += advance;
    if (length <= 0) {
        Fire(*clip, 0, 0, first);
        if (!clip->isLooping()) p.ended = true;
        clip->SampleAnimation(gameObject(), 0);
        return;
    }
    if (to < length) {
        Fire(*clip, from, to, first);
        p.time = to;
    } else if (!clip->isLooping()) {
        Fire(*clip, from, length, first);
        p.time = length;
        p.ended = true;
    } else {
        // Wrap, firing each loop's events; a huge step is cut to the loops it really passes.
        Fire(*clip, from, length, first);
        float rest = to - length;
        int guard = 0;
        while (rest >= length && guard++ < 16) {
            Fire(*clip, 0, length, true);
            rest -= length;
        }
        rest = std::fmod(rest, length);
        Fire(*clip, 0, rest, true);
        p.time = rest;
    }
    // Sampling may destroy the object through a hook; the Ref then reads null and nothing runs.
    clip->SampleAnimation(gameObject(), p.time);
}

void Animator::Fire(const AnimationClip& clip, float from, float to, bool includeFrom) {
    // Copy: a receiver may add events to the same clip while they are sent.
    std::vector<AnimationEvent> events = clip.events();
    for (const AnimationEvent& e : events) {
        bool after = includeFrom ? e.time >= from : e.time > from;
        if (after && e.time <= to) {
            if (!gameObject()) return;
            Send(e);
        }
    }
}

void Animator::Send(const AnimationEvent& event) {
    GameObject* go = gameObject().get();
    if (!go) return;
    bool taken = false;
    std::vector<Ref<Component>> list = go->components();
    for (const Ref<Component>& c : list) {
        Component* p = c.get();
        if (!p) continue;
        if (auto* r = dynamic_cast<AnimationEventReceiver*>(p)) {
            try {
                taken = r->ReceiveAnimationEvent(event.functionName, event) || taken;
            } catch (const std::exception& e) {
                Debug::LogException(e);
                taken = true;
            }
        }
    }
    if (!taken) Debug::LogWarning("AnimationEvent '" + event.functionName + "' has no receiver!");
}

}  // namespace engine
