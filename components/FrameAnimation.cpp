/*
 * Turns elapsed time into a sprite index and shows that sprite. Play picks the entry in settings
 * and computes the frame length, Update feeds the frame time to Step, and Step calls Show only
 * when the index changes. SampleAnimation goes straight from a given time to Show. Until a Play
 * succeeds delta_ is 0 and Step does nothing.
 */
#include "components/FrameAnimation.h"

#include <cmath>

#include "engine/core/Time.h"
#include "foundation/log/Log.h"

namespace angler {

void FrameAnimation::Awake() {
    if (playOnAwake) Play();
    Step(0);
}

void FrameAnimation::Update() {
    if (!isPlaying) return;
    if (updateMode == 0) {
        Step(engine::Time::deltaTime());
    } else if (updateMode == 2) {
        Step(engine::Time::unscaledDeltaTime());
    }
}

int FrameAnimation::AnimationExist(const std::optional<std::string>& name) const {
    if (!name) return -1;
    // With duplicate names the first entry wins.
    for (size_t i = 0; i < settings.size(); ++i) {
        if (settings[i].Animation == *name) return static_cast<int>(i);
    }
    return -1;
}

void FrameAnimation::Play(const std::optional<std::string>& name) {
    if (name) {
        if (AnimationExist(name) == -1) {
            Log::Warn("{0}", *name + " unexist");
            return;
        }
        animation = name;
    }
    currentIndex_ = AnimationExist(animation);
    if (currentIndex_ == -1) return;
    time_ = 0;
    delta_ = static_cast<float>(1.0 / double(samples));
    isPlaying = true;
}

void FrameAnimation::Stop() {
    isPlaying = false;
    SampleAnimation(*this, 0);
}

const FrameSetting* FrameAnimation::Current() const {
    // Entries without sprites count as no animation, so callers can take a remainder by the sprite
    // count without dividing by zero.
    if (currentIndex_ < 0 || size_t(currentIndex_) >= settings.size()) return nullptr;
    const FrameSetting& s = settings[size_t(currentIndex_)];
    return s.sprites.empty() ? nullptr : &s;
}

void FrameAnimation::Step(float deltaTime) {
    if (delta_ == 0) return;
    const FrameSetting* s = Current();
    if (!s) return;
    time_ += speed * deltaTime;
    int f = static_cast<int>(std::floor(time_ / delta_));
    int n = static_cast<int>(s->sprites.size());
    // With 4 sprites at 10 samples, time_ 0.42 gives f = 4: the time drops to 0.02 and frame 3
    // shows. A next step of 0.05 reaches 0.07 and shows frame 0.
    if (f >= n) {
        time_ -= delta_ * float(n);
        f = n - 1;
    }
    if (f == frameIndex_) return;
    frameIndex_ = f;
    Show(f);
}

void FrameAnimation::SampleAnimation(FrameAnimation& player, float time) {
    if (player.settings.empty()) return;
    const FrameSetting* s = player.Current();
    if (!s) return;
    float step = 1.0f / float(player.samples);
    int f = static_cast<int>(std::floor(time / step));
    int n = static_cast<int>(s->sprites.size());
    // The C++ remainder keeps the sign of f, so with 4 sprites f = 9 gives 1, while f = -1 gives
    // -1 and is lifted to 3.
    int frame = f % n;
    if (frame < 0) frame += n;
    player.frameIndex_ = frame;
    player.Show(frame);
}

void FrameAnimation::Show(int frame) {
    const FrameSetting* s = Current();
    if (!s || frame < 0 || size_t(frame) >= s->sprites.size()) return;
    const engine::Ref<engine::Sprite>& sprite = s->sprites[size_t(frame)];
    if (engine::SpriteRenderer* r = frameRenderer.get()) {
        r->SetSprite(sprite);
    } else if (engine::Image* img = frameImage.get()) {
        img->SetSprite(sprite);
    }
}

}  // namespace angler
